// Incident plane wave: see plane_wave.hpp.
#include "qir42/solution/plane_wave.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/ground/ray_reflection.hpp"

namespace qir42 {
namespace {

// Subtracts the electric field of a plane wave from the segments' right-hand side entries and adds
// its magnetic field to those of the patches. sorpwa first finds the incident, reflected and
// transmitted vectors, then gives them the phase of each position. Incident and reflected waves
// act together on the incidence side; beyond an imperfect ground the transmitted wave acts alone.
// Entries accumulate, so rhs must hold valid values beforehand.
const complex kJ(0.0, 1.0);

// The field reflected at a ground point with surface admittance y and impedance z.
void reflect(const complex e0[3], double ct, double sp_, double cp, complex eta, int type, complex y,
             complex z, complex er[3]) {
    if (type == 1) {
        er[0] = -e0[0], er[1] = -e0[1], er[2] = e0[2];
        return;
    }
    const complex t = ct / eta, u = ct * eta;
    // r1 belongs to the horizontal field across the plane of incidence, r2 to the rest. A matched
    // surface reflects nothing: ct = 1, y = 1 / eta and z = eta give r1 = r2 = 0.
    const complex r1 = (t - y) / (t + y), r2 = (u - z) / (u + z);
    const complex eh = -sp_ * e0[0] + cp * e0[1];
    // Along (-sp_, cp, 0) the result is -r2 * eh + (r1 + r2) * eh = r1 * eh.
    const complex s = (r1 + r2) * eh;
    er[0] = -r2 * e0[0] - sp_ * s;
    er[1] = -r2 * e0[1] + cp * s;
    er[2] = r2 * e0[2];
}

// C k x e with C = 1 / (eta1 k1).
void magnetic(const complex k[3], const complex e[3], complex h[3]) {
    const complex c = 1.0 / (gnd.eta_upper * gnd.k_upper);
    h[0] = c * (k[1] * e[2] - k[2] * e[1]);
    h[1] = c * (k[2] * e[0] - k[0] * e[2]);
    h[2] = c * (k[0] * e[1] - k[1] * e[0]);
}

}  // namespace

void sorpwa(double theta, double phi, double eta_angle, double amp, double ratio, array1<complex>& rhs) {
    const auto& md = model_data;
    const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp_ = std::sin(phi);
    const double ce = std::cos(eta_angle), se = std::sin(eta_angle);
    const double p[3] = {ct * cp * ce - sp_ * se, ct * sp_ * ce + cp * se, -st * ce};
    const double w[3] = {-st * cp, -st * sp_, -ct};
    // With all three angles 0, p = (1, 0, 0), w = (0, 0, -1) and q = w x p = (0, -1, 0), so e0 =
    // amp * (1, j * ratio, 0).
    const double q[3] = {w[1] * p[2] - w[2] * p[1], w[2] * p[0] - w[0] * p[2], w[0] * p[1] - w[1] * p[0]};
    complex e0[3];
    for (int a = 0; a < 3; ++a) e0[a] = amp * (p[a] - kJ * ratio * q[a]);

    const bool ground = gnd.ground_flag != 1;
    const bool perfect = ground && gnd.ground_type == 1;
    // The margin counts grazing incidence as from above even when the cosine rounds below zero.
    const bool from_above = ct > -sp(1e-7f);
    const complex k = from_above ? gnd.k_upper : gnd.k_ground;
    const complex kp = from_above ? gnd.k_ground : gnd.k_upper;
    const complex eta = from_above ? gnd.eta_upper : gnd.eta_ground;
    // In free space side = 0 makes z * side >= 0 hold for each segment, so all take the incident
    // wave.
    const double side = !ground ? 0.0 : (from_above ? 1.0 : -1.0);
    const complex kv[3] = {k * w[0], k * w[1], k * w[2]};

    complex er[3] = {0.0, 0.0, 0.0}, et[3] = {0.0, 0.0, 0.0};
    complex gamma = 0.0;
    if (ground) {
        // A wave arriving through a lossy medium, or from under a perfect ground, leaves rhs
        // unchanged.
        if (k.imag() < 0.0 || (perfect && side < 0.0)) return;
        int type = 0;
        complex y, z;
        zysurf(ct, 0.0, 0.0, side, type, y, z);
        reflect(e0, ct, sp_, cp, eta, type, y, z, er);
        if (!perfect) {
            gamma = std::sqrt(kp * kp - k * k * (1.0 - ct * ct));
            if (ct > 0.0) gamma = -gamma;
            // A purely imaginary gamma must make the wave fade away from the surface: for ct > 0 a
            // root of 2j becomes -2j, then 2j again, and exp(-j * 2j * z) = exp(2z) shrinks as z
            // falls.
            if (gamma.real() == 0.0 && ct * gamma.imag() < 0.0) gamma = -gamma;
            trxcof(-sp_, cp, kv[2], gamma, k, kp, e0[0], e0[1], e0[2], et[0], et[1], et[2]);
        }
    }
    const bool ray_by_ray = gnd.second_option != 0 || gnd.radial_count != 0;
    for (int i = 1; i <= md.n; ++i) {
        const double x = md.x(i), y = md.y(i), z = md.z(i);
        const double u[3] = {md.cab(i), md.sab(i), md.salp(i)};
        auto dot = [&](const complex v[3]) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
        if (z * side >= 0.0) {
            rhs(i) -= dot(e0) * std::exp(-kJ * (kv[0] * x + kv[1] * y + kv[2] * z));
            if (!ground) continue;
            if (!ray_by_ray) {
                rhs(i) -= dot(er) * std::exp(-kJ * (kv[0] * x + kv[1] * y - kv[2] * z));
                continue;
            }
            double xr, yr, dh;
            refpt1(w[0], w[1], w[2], x, y, z, xr, yr, dh);
            int type = 0;
            complex ys, zs;
            zysurf(ct, xr, yr, side, type, ys, zs);
            complex local[3];
            reflect(e0, ct, sp_, cp, eta, type, ys, zs, local);
            // At z = dh this phase equals the incident one, so dh acts as the height of the
            // reflecting surface.
            rhs(i) -= dot(local) * std::exp(-kJ * (kv[0] * x + kv[1] * y - kv[2] * (z - 2.0 * dh)));
        } else if (!perfect) {
            // Under a perfect ground no field reaches the far side.
            rhs(i) -= dot(et) * std::exp(-kJ * (kv[0] * x + kv[1] * y + gamma * z));
        }
    }
    if (md.m == 0) return;
    complex h0[3], hr[3], ht[3];
    magnetic(kv, e0, h0);
    const complex kr[3] = {kv[0], kv[1], -kv[2]}, kt[3] = {kv[0], kv[1], gamma};
    magnetic(kr, er, hr);
    magnetic(kt, et, ht);
    for (int j = 1; j <= md.m; ++j) {
        // Patches are stored downwards from ld: with ld = 100 and n = 80, patch 3 is element 98
        // and owns rhs entries 85 and 86.
        const int g = md.ld + 1 - j;
        const double x = md.x(g), y = md.y(g), z = md.z(g), a = md.salp(g);
        const double t1[3] = {md.t1x(g), md.t1y(g), md.t1z(g)}, t2[3] = {md.t2x(g), md.t2y(g), md.t2z(g)};
        auto add = [&](const complex h[3], complex pf) {
            rhs(md.n + 2 * j - 1) += pf * (h[0] * t2[0] + h[1] * t2[1] + h[2] * t2[2]);
            rhs(md.n + 2 * j) += pf * (h[0] * t1[0] + h[1] * t1[1] + h[2] * t1[2]);
        };
        if (!ground || perfect || ct * z >= 0.0) {
            add(h0, a * std::exp(-kJ * (kv[0] * x + kv[1] * y + kv[2] * z)));
            if (ground) add(hr, a * std::exp(-kJ * (kv[0] * x + kv[1] * y - kv[2] * z)));
        } else {
            add(ht, a * std::exp(-kJ * (kv[0] * x + kv[1] * y + gamma * z)));
        }
    }
}

}  // namespace qir42
