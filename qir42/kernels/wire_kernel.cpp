// Thin-wire segment kernel for kj = k: method choice, the far expansion, the closed
// forms and their electrically-small Taylor forms. See wire_kernel.hpp.
//
// Derivatives of G = exp(-jkR)/R used by the far expansion, with u = jkR and
// Fn = ((1/R) d/dR)^n G:
//   F1 = -(1 + u) e^-u / R^3,  F2 = (3 + 3u + u^2) e^-u / R^5,
//   F3 = -(15 + 15u + 6u^2 + u^3) e^-u / R^7,
// so that along the axis G' = -zp F1, G'' = F1 + zp^2 F2, G''' = -(3 zp F2 + zp^3 F3)
// (primes: d/dz' at the segment centre) and d/drho_a brings in rho_a F(n+1).
#include "qir42/kernels/wire_kernel.hpp"

#include <algorithm>
#include <cmath>

#include "qir42/kernels/wire_kernel_detail.hpp"

namespace qir42 {

using namespace wire_detail;

// The point may not lie on the axis at an end or between the ends: with rhoa = 0 the logarithm in
// J0 has no finite value there.
ClosedIntegrals wire_detail::closed_integrals(double h, double zp, double rhoa) {
    ClosedIntegrals c{};
    c.zu = h - zp;
    c.zl = -h - zp;
    const double a2 = rhoa * rhoa;
    c.ru = std::sqrt(a2 + c.zu * c.zu);
    c.rl = std::sqrt(a2 + c.zl * c.zl);
    // Both forms give the same J0. With zl > 0 the sums z + R add positive numbers; otherwise zl +
    // rl could cancel, so the ratio is turned over to use R - z.
    if (c.zl > 0.0) {
        c.j0 = std::log((c.zu + c.ru) / (c.zl + c.rl));
    } else {
        double den = c.ru - c.zu;
        // For a point near the axis, ru - zu is a small difference of nearly equal numbers, so two
        // terms of its expansion in rhoa replace it. With zu = 1 and rhoa = 0.01 this gives
        // 4.999875e-5.
        if (c.zu > 0.0 && rhoa < sp(0.05f) * c.ru) den = (1.0 - a2 / (4.0 * c.zu * c.zu)) * a2 / (2.0 * c.zu);
        c.j0 = std::log((c.rl - c.zl) / den);
    }
    // J2 is built from J0 and J4 from J2, so errors in J0 carry into both; J3 is a plain
    // polynomial because R^2 has no root.
    c.j2 = (c.zu * c.ru - c.zl * c.rl + a2 * c.j0) / 2.0;
    c.j3 = (c.zu * c.zu * c.zu - c.zl * c.zl * c.zl) / 3.0 + 2.0 * h * a2;
    c.j4 = (c.zu * c.ru * c.ru * c.ru - c.zl * c.rl * c.rl * c.rl) / 4.0 + 0.75 * a2 * c.j2;
    return c;
}

complex exrint(double rhoa, double zp, double s, complex k) {
    const double h = s / 2.0;
    const double r0 = std::sqrt(rhoa * rhoa + zp * zp);
    const complex jk(-k.imag(), k.real());
    // Beyond six segment lengths from the centre, two terms of the expansion about the centre
    // suffice: 2h G + h^3/3 G'', with the common factor h exp(-u) taken out.
    if (r0 * r0 > 36.0 * s * s) {
        const complex u = jk * r0;
        const double r05 = r0 * r0 * r0 * r0 * r0;
        return zzexp(-u) * h *
               (2.0 / r0 + h * h * (zp * zp * (u * u + 3.0 * u + 3.0) - r0 * r0 * (1.0 + u)) / (3.0 * r05));
    }
    // exp(-jkR) = exp(-jkR0) sum_m (-jk)^m (R - R0)^m / m!, regrouped in powers of R.
    const ClosedIntegrals c = closed_integrals(h, zp, rhoa);
    // Entry n is the integral of R^(n-1), which is the power left when R^n from the regrouped sum
    // is divided by the R of the kernel.
    const complex j[5] = {c.j0, 2.0 * h, c.j2, c.j3, c.j4};
    static constexpr double kBinomial[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    static constexpr double kFactorial[5] = {1, 1, 2, 6, 24};
    complex sum = 0.0;
    for (int n = 0; n <= 4; ++n) {
        complex an = 0.0;
        // Starts at m = n because lower powers of (R - R0) hold no R^n.
        for (int m = n; m <= 4; ++m)
            an += std::pow(-jk, m) / kFactorial[m] * kBinomial[m][n] * std::pow(-r0, m - n);
        sum += an * j[n];
    }
    return zzexp(-jk * r0) * sum;
}

void wire_detail::esmlrh_series(complex c, double s, double zp, double rhoa, complex k, complex& ers,
                                complex& erc) {
    const double h = s / 2.0;
    const double az = std::abs(zp);
    const double sigma = zp > 0.0 ? 1.0 : -1.0;
    // Finite only for |zp| different from h; the callers in this file come here with the point
    // beyond an end.
    const double d = 1.0 / (zp * zp - h * h);
    const complex k2 = k * k;
    const complex j(0.0, 1.0);
    // The sine part is even in zp and the cosine part odd, which is why one uses |zp| and the
    // other carries sigma. As k goes to 0, ers tends to 2 c rhoa h |zp| d^2, the same limit as the
    // closed form in esmlrh.
    ers = c * rhoa * h *
          (2.0 * az * d * d * (1.0 + (zp * zp - 2.0 * h * h) * k2 / 2.0) - (2.0 * j / 3.0) * k2 * k);
    erc = -sigma * c * rhoa * k * h * h * h *
          (d * d * (2.0 + (zp * zp - 2.0 * h * h) * k2 / 3.0) - (2.0 * j / 45.0) * az * k2 * k2 * k);
}

void esmlrh(double s, double zp, double rhoa, complex k, complex eta, complex& ers, complex& erc) {
    const complex j(0.0, 1.0);
    const complex cp = j * eta * 0.079577471;
    // For small k|zp| the closed form of erc loses digits: its terms of order h cancel and leave
    // one of order h^3. The series has that cancellation already worked out.
    if (std::abs(k * zp) > 0.125) {
        const double h = s / 2.0;
        // Distances along the axis to the nearer and the farther end; z1 must be positive, so the
        // point has to lie beyond an end.
        const double z1 = std::abs(zp) - h;
        const double z2 = std::abs(zp) + h;
        const double sigma = zp > 0.0 ? 1.0 : -1.0;
        const complex e1 = zzexp(-j * k * z1);
        const complex e2 = zzexp(-j * k * z2);
        const complex skh = std::sin(k * h), ckh = std::cos(k * h);
        const complex d1 = e1 * (1.0 + j * k * z1) / (z1 * z1);
        const complex d2 = e2 * (1.0 + j * k * z2) / (z2 * z2);
        ers = (cp * rhoa / 2.0) * (k * skh * (e1 / z1 + e2 / z2) + ckh * (d1 - d2));
        erc = sigma * (cp * rhoa / 2.0) * (k * ckh * (e1 / z1 - e2 / z2) - skh * (d1 + d2));
        return;
    }
    esmlrh_series(cp, s, zp, rhoa, k, ers, erc);
}

WireFields ekscmn(double s, double zp, double rhoa, complex k, complex eta) {
    const double h = s / 2.0;
    // Squared distance to the farther end, so passing a limit here bounds both ends. With h = 1
    // and rhoa = 0 the far expansion starts at |zp| > 9.
    const double far = rhoa * rhoa + (std::abs(zp) + h) * (std::abs(zp) + h);
    if (far > 100.0 * h * h) return eksclr(s, zp, rhoa, k, eta);
    // One hundredth of a wavelength for real k. Below it |k|R stays under about 0.063 at both
    // ends, and the first term dropped from the exponential in eksmr is near 8e-9.
    const double d = sp(0.01f) * sp(6.283185307f) / std::abs(k);
    if (far > d * d) return ekscex(s, zp, rhoa, k, eta);
    return eksmr(s, zp, rhoa, k, eta);
}

WireFields eksclr(double s, double zp, double rhoa, complex k, complex eta) {
    const double h = s / 2.0;
    const double h3 = h * h * h;
    const double r0 = std::sqrt(rhoa * rhoa + zp * zp);
    const complex c = kernel_factor(eta);
    const complex jk(-k.imag(), k.real());
    const complex u = jk * r0;
    const complex e = zzexp(-u);
    const double r2 = r0 * r0, r3 = r2 * r0, r5 = r3 * r2, r7 = r5 * r2;
    const complex g0 = e / r0;
    const complex f1 = -(1.0 + u) * e / r3;
    const complex f2 = (3.0 + u * (3.0 + u)) * e / r5;
    const complex gpp = f1 + zp * zp * f2;
    const complex k2 = k * k;
    WireFields f{};
    f.ezk = -c * k * (2.0 * h * g0 + h3 / 3.0 * gpp);
    // The order h parts of the kernel integral and of the end values cancel exactly, so this field
    // starts at h^3. Subtracting the two numerically would lose it.
    f.ezc = c * k * h3 * (k2 * g0 / 3.0 - (2.0 / 3.0) * gpp);
    // Below this limit the radial fields and ezs keep only their leading power of h; ezk and ezc
    // are the same in both branches.
    if (std::abs(k) * r0 >= sp(0.062831f)) {
        const complex f3 = -(15.0 + u * (15.0 + u * (6.0 + u))) * e / r7;
        const complex gp = -zp * f1;
        const complex gppp = -(3.0 * zp * f2 + zp * zp * zp * f3);
        f.ezs = c * (2.0 * h * gp + h3 * (gppp / 3.0 - k2 * gp));
        f.ers = -c * (2.0 * h * rhoa * f1 + h3 / 3.0 * (rhoa * f2 + zp * zp * rhoa * f3 - k2 * rhoa * f1));
        f.erc = -c * (2.0 / 3.0) * k * h3 * zp * rhoa * f2;
        return f;
    }
    // Low frequency: leading terms only, exp(x) and its polynomial as one polynomial in x.
    const complex x = -u;
    const complex x2 = x * x;
    // The coefficient of x^n is (1 - n)/n!, so the linear term vanishes and the small departure
    // from 1 is not lost to rounding.
    const complex p1 = 1.0 - x2 / 2.0 - x2 * x / 3.0 - x2 * x2 / 8.0 - x2 * x2 * x / 30.0;  // (1 - x) e^x
    // The coefficient of x^n is (n - 1)(n - 3)/n!, which removes the linear and cubic terms.
    const complex p2 = 3.0 - x2 / 2.0 + x2 * x2 / 8.0 + x2 * x2 * x / 15.0;  // (3 - 3x + x^2) e^x
    f.ezs = 2.0 * c * h * zp * p1 / r3;
    f.ers = 2.0 * c * h * rhoa * p1 / r3;
    f.erc = -sp(0.6666667f) * c * k * h3 * zp * rhoa * p2 / r5;
    return f;
}

namespace {

// Closed forms shared by the intermediate and the very close method: end values e, g,
// the integral of the kernel and sin(kh), cos(kh) as the method takes them.
struct EndValues {
    // The suffix p marks the end at +h and m the end at -h; g is e divided by the distance to that
    // end.
    complex ep, em, gp, gm, integral, skh, ckh;
    double rp, rm;
};

WireFields closed_form_fields(const EndValues& v, double s, double zp, double rhoa, complex k, complex eta,
                              double radial_ratio, bool series_near_axis) {
    const double h = s / 2.0;
    const complex c = kernel_factor(eta);
    const complex j(0.0, 1.0);
    WireFields f{};
    f.ezk = -c * k * v.integral;
    f.ezs = c * v.ckh * (v.gp - v.gm);
    f.ezc = c * k * v.integral - c * v.skh * (v.gp + v.gm);
    // Beyond an end, the brackets below vanish on the axis and dividing by rhoa would magnify
    // their rounding error, so a form linear in rhoa takes over. Between the ends the field really
    // grows as 1/rhoa and the closed form is kept. With a ratio of 0.01 and the nearer end at
    // distance 1, the change comes at rhoa = 0.01.
    if (rhoa > radial_ratio * std::min(v.rp, v.rm) || (-h < zp && zp < h)) {
        f.ers = (c / rhoa) * (j * v.skh * (v.ep + v.em) + v.ckh * ((h - zp) * v.gp + (h + zp) * v.gm));
        f.erc = (c / rhoa) * (j * v.ckh * (v.ep - v.em) - v.skh * ((h - zp) * v.gp - (h + zp) * v.gm));
    } else if (series_near_axis) {
        esmlrh_series(c, s, zp, rhoa, k, f.ers, f.erc);
    } else {
        esmlrh(s, zp, rhoa, k, eta, f.ers, f.erc);
    }
    return f;
}

}  // namespace

WireFields ekscex(double s, double zp, double rhoa, complex k, complex eta) {
    const double h = s / 2.0;
    const complex j(0.0, 1.0);
    EndValues v{};
    v.rp = std::sqrt(rhoa * rhoa + (h - zp) * (h - zp));
    v.rm = std::sqrt(rhoa * rhoa + (h + zp) * (h + zp));
    v.ep = zzexp(-j * k * v.rp);
    v.em = zzexp(-j * k * v.rm);
    v.gp = v.ep / v.rp;
    v.gm = v.em / v.rm;
    v.integral = exrint(rhoa, zp, s, k);
    v.skh = std::sin(k * h);
    v.ckh = std::cos(k * h);
    return closed_form_fields(v, s, zp, rhoa, k, eta, sp(0.01f), false);
}

WireFields eksmr(double s, double zp, double rhoa, complex k, complex eta) {
    const double h = s / 2.0;
    const complex mjk = -complex(0.0, 1.0) * k;
    // exp(-jkR) by its Taylor polynomial through the fourth power.
    auto taylor = [&](double r) {
        const complex x = mjk * r;
        return 1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0 + x / 24.0)));
    };
    const ClosedIntegrals c = closed_integrals(h, zp, rhoa);
    EndValues v{};
    v.rp = c.ru;
    v.rm = c.rl;
    v.ep = taylor(v.rp);
    v.em = taylor(v.rm);
    v.gp = v.ep / v.rp;
    v.gm = v.em / v.rm;
    const complex m2 = mjk * mjk;
    // Term by term integral of the polynomial that taylor evaluates, divided by R; both must keep
    // the same order so that end values and integral agree.
    v.integral = c.j0 + mjk * (2.0 * h) + m2 / 2.0 * c.j2 + m2 * mjk / 6.0 * c.j3 + m2 * m2 / 24.0 * c.j4;
    const complex kh = k * h;
    v.skh = kh - kh * kh * kh / 6.0;
    v.ckh = 1.0 - kh * kh / 2.0;
    return closed_form_fields(v, s, zp, rhoa, k, eta, sp(0.04f), true);
}

// Has no near-axis branch: the radial fields divide by rhoa, which must be nonzero.
WireFields ekscks(double s, double zp, double rhoa, complex k, complex eta, complex kj) {
    const double h = s / 2.0;
    const complex j(0.0, 1.0);
    const complex c = kernel_factor(eta);
    complex r[5];
    efint(s, rhoa, zp, k, kj, r);
    // efint returns its last two integrals with the factor -(z' - zp); the sign is turned here so
    // that s2 and c2 carry +(z' - zp).
    const complex f = r[0], s1 = r[1], c1 = r[2], s2 = -r[3], c2 = -r[4];
    const complex delta = k * k - kj * kj;
    const double rp = std::sqrt(rhoa * rhoa + (h - zp) * (h - zp));
    const double rm = std::sqrt(rhoa * rhoa + (h + zp) * (h + zp));
    const complex ep = zzexp(-j * k * rp), em = zzexp(-j * k * rm);
    const complex gp = ep / rp, gm = em / rm;
    const complex skh = std::sin(kj * h), ckh = std::cos(kj * h);
    WireFields w{};
    w.ezk = -c * k * f;
    // The delta terms account for the current not following the medium's wave number. With kj = k
    // they vanish and all six fields reduce to those of closed_form_fields.
    w.ezs = -(c / k) * delta * s1 + c * (kj / k) * ckh * (gp - gm);
    w.ezc = -(c / k) * delta * c1 + c * k * f - c * (kj / k) * skh * (gp + gm);
    const complex scale = -c / (k * rhoa);
    w.ers = scale * (-j * k * skh * (ep + em) - kj * ckh * ((h - zp) * gp + (h + zp) * gm) + delta * s2);
    w.erc = scale * (-j * k * ckh * (ep - em) + kj * skh * ((h - zp) * gp - (h + zp) * gm) + delta * c2);
    return w;
}

}  // namespace qir42
