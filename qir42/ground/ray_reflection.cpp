// Reflection and transmission of a ray at the ground interface: see ray_reflection.hpp.
#include "qir42/ground/ray_reflection.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"

namespace qir42 {
namespace {

// Finds where a ray meets the ground and what it meets there. refpt1 gives the point and plane
// height, zysurf the surface admittance and impedance at such a point, and trxcof carries a vector
// through the interface. The ground description is read from gnd, so it must be set before refpt1
// or zysurf is called.
const complex kJ(0.0, 1.0);

// Point in the second medium (the tests of options 1 and 2 only).
bool in_second_medium(double x, double y) {
    const double e = gnd.second_edge;
    if (gnd.second_option == 1) return x > e;
    if (gnd.second_option == 2) return x * x + y * y > e * e;
    return false;
}

}  // namespace

void refpt1(double rx, double ry, double rz, double xs, double ys, double zs, double& xr, double& yr,
            double& z0) {
    const bool vertical_enough = std::abs(rz) > sp(1e-10f);
    // The ray starts at the image, zs below the plane, so it climbs to height zero at t = zs / rz:
    // zs = 2 and rz = 0.5 give t = 4. A nearly horizontal ray gets a huge t instead of a division
    // by zero.
    double t = vertical_enough ? zs / rz : 1e10;
    xr = xs + rx * t;
    yr = ys + ry * t;
    z0 = 0.0;
    const int opt = gnd.second_option;
    const double e = gnd.second_edge;
    const bool second = (opt == 1 && xr >= e) || (opt == 2 && xr * xr + yr * yr >= e * e) ||
                        (opt != 0 && opt != 1 && opt != 2);
    if (!second) return;
    t = vertical_enough ? (gnd.second_depth + zs) / rz : 1e10;
    z0 = -gnd.second_depth;
    xr = xs + rx * t;
    yr = ys + ry * t;
}

void zysurf(double c, double x, double y, double side, int& type, complex& y_s, complex& z_s) {
    type = gnd.ground_type;
    const bool second = in_second_medium(x, y);
    if (type == 1) {
        if (side < 0.0 || !second) return;
        type = 0;
    }
    complex a = gnd.eta_upper, b = gnd.eta_ground;
    if (side > 0.0) {
        a = second ? gnd.eta_second : gnd.eta_ground;
        b = gnd.eta_upper;
    }
    const complex zr = a / b;
    // q is the cosine of the refracted angle by Snell's law. For a / b = 0.5 and c = 0, q = sqrt(1
    // - 0.25) = 0.866; at c = 1 it is 1.
    complex q = std::sqrt(1.0 - (1.0 - c * c) * zr * zr);
    if (c < 0.0) {
        q = -q;
        if (std::abs(q.real()) < sp(1e-6f) * std::abs(q.imag()) && c * q.imag() >= 0.0) q = -q;
    }
    y_s = q / a;
    z_s = a * q;
    const int nr = gnd.radial_count;
    if (side < 0.0 || nr <= 0) return;
    const double na = nr * gnd.radial_radius;
    // Adding na under the root keeps rho >= na, so the logarithm below cannot go negative. At the
    // centre it is zero, and the screen then acts as a short circuit.
    const double rho = std::sqrt(x * x + y * y + na * na);
    if (rho > gnd.radial_length) return;
    const complex zs = kJ * gnd.omega * constn.mu0 * (rho / nr) * std::log(rho / na);
    if (std::abs(zs) == 0.0) {
        y_s += sp(1e15f);
        z_s = 0.0;
        return;
    }
    z_s = z_s * zs / (z_s + zs);
    y_s += 1.0 / zs;
}

void trxcof(double msinp, double cosp, complex w, complex kzp, complex k, complex kp, complex npx,
            complex npy, complex npz, complex& tx, complex& ty, complex& tz) {
    tx = ty = tz = 0.0;
    if (k.imag() != 0.0) return;
    // With equal media (k = kp, w = kzp) t1 = 1 / w and t2 = 1, and the vector passes through
    // unchanged.
    const complex t1 = 2.0 * k * k / (w * kp * kp + kzp * k * k);
    const complex t2 = 2.0 * w / (kzp + w);
    // rho-hat = (cos phi, sin phi, 0), phi-hat = (-sin phi, cos phi, 0).
    const double rhx = cosp, rhy = -msinp;
    const complex p = rhx * npx + rhy * npy;
    const complex q = msinp * npx + cosp * npy;
    tx = rhx * (kzp * t1 * p) + msinp * (t2 * q);
    ty = rhy * (kzp * t1 * p) + cosp * (t2 * q);
    tz = w * t1 * npz;
}

}  // namespace qir42
