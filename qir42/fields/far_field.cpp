// Far field: see far_field.hpp.
#include "qir42/fields/far_field.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {
namespace {

const complex kJ(0.0, 1.0);

// sin(x)/x, with its series near 0.
complex sinc(complex x) {
    if (std::abs(x) <= sp(0.001f)) return 1.0 - x * x / 6.0;
    return std::sin(x) / x;
}

// Integral over segment i of I(s) exp(-j p s): the current's share of the radiation
// vector along its axis for the projected propagation constant p.
// kabs: |k|, taken once per radiation vector.
complex current_integral(int i, double kabs, complex p) {
    const auto& md = model_data;
    const complex a = crnt_mod.aix(i), b = crnt_mod.bix(i), c = crnt_mod.cix(i), ks = crnt_mod.xks(i);
    const double h = 0.5 * md.si(i);
    if (kabs * h < sp(0.05f))
        return md.si(i) * a - (h * h * h / 3.0) * (p * p * a + 2.0 * kJ * p * ks * b + ks * ks * c);
    if (p.imag() == 0.0 && ks.imag() == 0.0) {
        // Lossless medium: the same values by real sines (a pattern spends its time here).
        // sin(hk +- hp) from the sines and cosines of hk and hp: two sincos, not three sines.
        const double hk = h * ks.real(), x0 = h * p.real(), xp = hk + x0, xm = hk - x0;
        double sk, ck, s0, c0;
        ::sincos(hk, &sk, &ck);
        ::sincos(x0, &s0, &c0);
        auto sinc_of = [](double x, double sine) {
            return std::abs(x) <= sp(0.001f) ? 1.0 - x * x / 6.0 : sine / x;
        };
        const double f0 = std::abs(x0) <= sp(0.001f) ? 2.0 - x0 * x0 / 3.0 : 2.0 * s0 / x0;
        const double sm = sinc_of(xm, sk * c0 - ck * s0), spl = sinc_of(xp, sk * c0 + ck * s0);
        return h * (a * f0 - kJ * b * (sm - spl) + c * (sm + spl - f0));
    }
    const complex x0 = h * p, xp = h * (ks + p), xm = h * (ks - p);
    const complex f0 = std::abs(x0) <= sp(0.001f) ? 2.0 - x0 * x0 / 3.0 : 2.0 * sinc(x0);
    const complex sm = sinc(xm), spl = sinc(xp);
    return h * (a * f0 - kJ * b * (sm - spl) + c * (sm + spl - f0));
}

// The current vector of patch j (x, y, z components in cur after the current computation).
void patch_current(int j, complex v[3]) {
    const int base = model_data.n + 3 * (j - 1);
    for (int a = 0; a < 3; ++a) v[a] = crnt_mod.cur(base + a + 1);
}

// exp(-j a), by a real sine and cosine when a is real.
complex phase_factor(complex a) {
    if (a.imag() == 0.0) {
        double s, c;
        ::sincos(a.real(), &s, &c);
        return complex(c, -s);
    }
    return std::exp(-kJ * a);
}

bool kept(double z, double side) { return !(z * side < 0.0); }

// Adds the reflected vector of image vector m: Rv (-mx, -my, mz) + (Rh + Rv)(phi.m) phi.
void add_reflected(const complex m[3], complex rv, complex rh, double msinp, double cosp, complex out[3]) {
    const complex pm = msinp * m[0] + cosp * m[1];
    out[0] += -rv * m[0] + (rh + rv) * pm * msinp;
    out[1] += -rv * m[1] + (rh + rv) * pm * cosp;
    out[2] += rv * m[2];
}

}  // namespace

void ffldir(complex k, complex ux, complex uy, complex uz, double side, complex& nx, complex& ny,
            complex& nz) {
    const auto& md = model_data;
    const double kabs = std::abs(k);
    nx = ny = nz = 0.0;
    for (int i = 1; i <= md.n; ++i) {
        if (!kept(md.z(i), side)) continue;
        const double s[3] = {md.cab(i), md.sab(i), md.salp(i)};
        const complex p = s[0] * ux + s[1] * uy + s[2] * uz;
        const complex t =
            current_integral(i, kabs, p) * phase_factor(ux * md.x(i) + uy * md.y(i) + uz * md.z(i));
        nx += s[0] * t;
        ny += s[1] * t;
        nz += s[2] * t;
    }
    for (int j = 1; j <= md.m; ++j) {
        const int g = md.ld + 1 - j;
        if (!kept(md.z(g), side)) continue;
        complex v[3];
        patch_current(j, v);
        const complex t = md.bi(g) * std::exp(-kJ * (ux * md.x(g) + uy * md.y(g) + uz * md.z(g)));
        nx += v[0] * t;
        ny += v[1] * t;
        nz += v[2] * t;
    }
}


void fflref(complex k, complex eta, double msinp, double cosp, double rx, double ry, double rz, double side,
            complex& fx, complex& fy, complex& fz) {
    const auto& md = model_data;
    const double kabs = std::abs(k);
    complex out[3] = {0.0, 0.0, 0.0};
    const complex u[3] = {-k * rx, -k * ry, k * rz};
    auto reflect = [&](const complex m[3], double xr, double yr) {
        int type = 0;
        complex ys, zs;
        zysurf(rz, xr, yr, side, type, ys, zs);
        if (type == 1) {
            out[0] -= m[0];
            out[1] -= m[1];
            out[2] += m[2];
            return;
        }
        const complex rh = (rz / eta - ys) / (rz / eta + ys);
        const complex rv = (eta * rz - zs) / (eta * rz + zs);
        add_reflected(m, rv, rh, msinp, cosp, out);
    };
    for (int i = 1; i <= md.n; ++i) {
        if (!kept(md.z(i), side)) continue;
        const double s[3] = {md.cab(i), md.sab(i), md.salp(i)};
        const complex p = s[0] * u[0] + s[1] * u[1] + s[2] * u[2];
        const complex si = current_integral(i, kabs, p);
        double xr, yr, z0;
        refpt1(rx, ry, rz, md.x(i), md.y(i), md.z(i), xr, yr, z0);
        const complex phase = std::exp(kJ * k * (rx * md.x(i) + ry * md.y(i) + rz * (2.0 * z0 - md.z(i))));
        const complex m[3] = {s[0] * si * phase, s[1] * si * phase, s[2] * si * phase};
        reflect(m, xr, yr);
    }
    for (int j = 1; j <= md.m; ++j) {
        const int g = md.ld + 1 - j;
        if (!kept(md.z(g), side)) continue;
        complex v[3];
        patch_current(j, v);
        double xr, yr, z0;
        refpt1(rx, ry, rz, md.x(g), md.y(g), md.z(g), xr, yr, z0);
        const complex t =
            md.bi(g) * std::exp(kJ * k * (rx * md.x(g) + ry * md.y(g) + rz * (2.0 * z0 - md.z(g))));
        const complex m[3] = {v[0] * t, v[1] * t, v[2] * t};
        reflect(m, xr, yr);
    }
    fx = out[0];
    fy = out[1];
    fz = out[2];
}

void ffld(double theta, double phi, complex& eth, complex& eph) {
    eth = eph = 0.0;
    const double st = std::sin(theta), c = std::cos(theta), sp_ = std::sin(phi), cp = std::cos(phi);
    const double r[3] = {st * cp, st * sp_, c};
    const double th[3] = {c * cp, c * sp_, -st};
    const double ph[3] = {-sp_, cp, 0.0};
    const bool ground = gnd.ground_flag != 1;
    const bool perfect = ground && gnd.ground_type == 1;
    if (perfect && c <= -sp(1e-7f)) return;
    const bool below = ground && !perfect && c < -sp(1e-7f);
    const complex k = below ? gnd.k_ground : gnd.k_upper;
    const complex kp = below ? gnd.k_upper : gnd.k_ground;
    const complex eta = below ? gnd.eta_ground : gnd.eta_upper;
    const double side = !ground ? 0.0 : (below ? -1.0 : 1.0);
    if (ground && std::abs(k.imag()) >= sp(1e-6f) * std::abs(k.real())) return;

    complex f[3];
    ffldir(k, -k * r[0], -k * r[1], -k * r[2], side, f[0], f[1], f[2]);
    if (ground) {
        complex rf[3] = {0.0, 0.0, 0.0};
        if (gnd.second_option != 0 || gnd.radial_count != 0) {
            fflref(k, eta, -sp_, cp, r[0], r[1], r[2], side, rf[0], rf[1], rf[2]);
        } else {
            complex m[3];
            ffldir(k, -k * r[0], -k * r[1], k * r[2], side, m[0], m[1], m[2]);
            int type = 0;
            complex ys, zs;
            zysurf(c, 0.0, 0.0, side, type, ys, zs);
            if (type == 1) {
                rf[0] = -m[0];
                rf[1] = -m[1];
                rf[2] = m[2];
            } else {
                const complex rh = (c / eta - ys) / (c / eta + ys);
                const complex rv = (eta * c - zs) / (eta * c + zs);
                add_reflected(m, rv, rh, -sp_, cp, rf);
            }
        }
        for (int a = 0; a < 3; ++a) f[a] += rf[a];
        if (!perfect) {
            complex kz = std::sqrt(kp * kp - (1.0 - c * c) * k * k);
            if (c > 0.0) kz = -kz;
            if (kz.real() == 0.0 && c * kz.imag() < 0.0) kz = -kz;
            complex n2[3], t[3];
            ffldir(kp, -k * r[0], -k * r[1], kz, -side, n2[0], n2[1], n2[2]);
            trxcof(-sp_, cp, -c * k, kz, k, kp, n2[0], n2[1], n2[2], t[0], t[1], t[2]);
            for (int a = 0; a < 3; ++a) f[a] += t[a];
        }
    }
    const complex factor = -kJ * (gnd.k_upper * gnd.eta_upper) * 0.07957747151;
    eth = factor * (th[0] * f[0] + th[1] * f[1] + th[2] * f[2]);
    eph = factor * (ph[0] * f[0] + ph[1] * f[1]);
}

}  // namespace qir42
