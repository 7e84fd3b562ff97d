// Entry of the thin-wire kernel and its end terms: point charges at coded ends, charge
// disks (end caps) at free ends and, with the end-cap switch, at the ends of a loaded
// segment.
#include <cmath>

#include "qir42/kernels/wire_kernel.hpp"
#include "qir42/kernels/wire_kernel_detail.hpp"

namespace qir42 {

using namespace wire_detail;

namespace {
constexpr double kPi = 3.1415926535898;
}

WireFields ekscsz(double rho, double zp, double s, double b, complex zload, complex k, complex eta,
                  complex kj, int end1, int end2, int cap_switch) {
    const double rhoa = std::sqrt(rho * rho + b * b);
    const double h = s / 2.0;
    WireFields f =
        std::abs((kj - k) / k) > sp(1e-5f) ? ekscks(s, zp, rhoa, k, eta, kj) : ekscmn(s, zp, rhoa, k, eta);
    f.erk = 0.0;
    if (end1 > 80000) ekscpq(-h, zp, rhoa, k, eta, kj, f);
    if (end2 > 80000) ekscpq(h, zp, rhoa, k, eta, kj, f);
    // The kernel's radial derivative is taken with respect to rho_a.
    if (rho > sp(0.999f) * b) {
        const double scale = rhoa / rho;
        f.erk *= scale;
        f.ers *= scale;
        f.erc *= scale;
    } else if (std::abs(zp) - h > sp(0.1f) * b) {
        f.erk = f.ers = f.erc = 0.0;
    } else if (rho < sp(0.001f) * b) {
        f.ers = f.erc = 0.0;
    }
    if (end1 == 0) endcap(-1, s, b, rho, zp, k, eta, kj, f);
    if (end2 == 0) endcap(1, s, b, rho, zp, k, eta, kj, f);
    if (cap_switch == 1 && std::abs(zload) > 1e-10) {
        complex er1, ez1, er2, ez2;
        efcap(b, rho, zp + h, k, er1, ez1);
        efcap(b, rho, zp - h, k, er2, ez2);
        f.ezk += k * zload * (ez1 - ez2);
        f.erk += k * zload * (er1 - er2);
    }
    return f;
}

void ekscpq(double zend, double zp, double rhoa, complex k, complex eta, complex kj, WireFields& f) {
    const complex jk(-k.imag(), k.real());
    const double dz = zp - zend;
    const double r = std::sqrt(dz * dz + rhoa * rhoa);
    const double sigma = zend >= 0.0 ? 1.0 : -1.0;
    // Charge +-I/(jw) left at the end by the current arriving at +h or leaving from -h.
    const complex big_f = -sigma * (kernel_factor(eta) / k) * (1.0 + jk * r) * zzexp(-jk * r) / (r * r * r);
    const complex ws = std::sin(kj * zend);
    const complex wc = ccosm1(kj * zend);
    f.ezk += big_f * dz;
    f.erk += big_f * rhoa;
    f.ezs += ws * big_f * dz;
    f.ers += ws * big_f * rhoa;
    f.ezc += wc * big_f * dz;
    f.erc += wc * big_f * rhoa;
}

void endcap(int end, double s, double b, double rho, double zp, complex k, complex eta, complex kj,
            WireFields& f) {
    const double h = s / 2.0;
    const double z = end < 0 ? zp + h : zp - h;
    complex er, ez;
    efcap(b, rho, z, k, er, ez);
    const complex j(0.0, 1.0);
    const complex minus_f = -j * eta / (kPi * b * b * k);
    const double sign = end < 0 ? -1.0 : 1.0;
    const complex skh = std::sin(kj * h);
    const complex ckh1 = ccosm1(kj * h);
    f.ezs += skh * minus_f * ez;
    f.ers += skh * minus_f * er;
    f.ezk += sign * minus_f * ez;
    f.erk += sign * minus_f * er;
    f.ezc += sign * ckh1 * minus_f * ez;
    f.erc += sign * ckh1 * minus_f * er;
}

void efcap(double b, double rho, double z, complex k, complex& er, complex& ez) {
    const complex jk(-k.imag(), k.real());
    const double az = std::abs(z);
    const double sg = z >= 0.0 ? 1.0 : -1.0;
    if (rho < 0.1 * az && az < 10.0 * b) {
        // On the axis close to the disk: the exact axial field of a uniform disk.
        er = 0.0;
        const double rb = std::sqrt(z * z + b * b);
        const complex e0 = zzexp(-jk * az) / 2.0;
        const double d = rb - az;
        if (std::abs(k * d) > 0.001)
            ez = -sg * e0 * (az * zzexp(-jk * d) / rb - 1.0);
        else
            ez = -sg * e0 * ((az - rb) / rb) * (1.0 + jk * az);
        return;
    }
    const double r = std::sqrt(z * z + rho * rho);
    const complex u = jk * r;
    const complex e = zzexp(-u);
    const double r2 = r * r, r3 = r2 * r;
    const complex f1 = -(1.0 + u) * e / r3;
    const double q = b * b / 4.0;
    if (r >= 10.0 * b) {
        ez = -q * z * f1;
        er = -q * rho * f1;
        return;
    }
    // Potential q [G + (b^2/8) (d2/dx2 + d2/dy2) G], transverse Laplacian 2 F1 + rho^2 F2.
    const double r5 = r3 * r2, r7 = r5 * r2;
    const complex f2 = (3.0 + u * (3.0 + u)) * e / r5;
    const complex f3 = -(15.0 + u * (15.0 + u * (6.0 + u))) * e / r7;
    const double b8 = b * b / 8.0;
    ez = -q * z * (f1 + b8 * (2.0 * f2 + rho * rho * f3));
    er = -q * rho * (f1 + b8 * (4.0 * f2 + rho * rho * f3));
}

}  // namespace qir42
