// Closed-form asymptotic half-space integrals beyond the GN3 tables: the dispatch between
// the small-distance form, the first-order saddle-point form and the form beyond the
// critical angle with its second saddle-point or small-height term.
#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/asymptotic_field.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {
namespace {

constexpr complex j{0.0, 1.0};

void clear(complex* f) {
    for (int k = 0; k < 10; ++k) f[k] = 0.0;
}

}  // namespace

// Fills the ten components of f. Near the vertical, for rho below 0.13 zz + 0.2 (0.33 at zz = 1),
// gasyrh serves; elsewhere a saddle point is found first. gasyrh reads its wave numbers from
// gasyrhcom, so gasyrhconst must have run for the same ground as gndceh.
void gasyeh(double rho, double zz, double zp, int iexp, complex* f) {
    if (rho < sp(0.13f) * zz + sp(0.2f)) {
        gasyrh(rho, zz, zp, f);
        return;
    }
    complex ls = sadpt(rho, zz, zp);
    int flag = 0;
    sdlpt(ls, flag);
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    const double r1 = k1.real(), r2 = k2.real();
    // Beyond the critical angle only when the ground is the denser medium.
    const bool inside = r2 <= r1 || rho <= std::abs(zp) * r1 / std::sqrt(r2 * r2 - r1 * r1);
    clear(f);
    // The limit on rho is |zp| times the tangent of the critical angle, whose sine is r1/r2. With
    // r2 = 2 r1 and zp = -1 it is 1/sqrt(3), about 0.577. The test r2 <= r1 comes first and keeps
    // the root from a zero or negative argument.
    if (inside) {
        // Steeply below the source the saddle point's Hankel argument Re(ls) rho is
        // small: the first-order form's error grows like 1/(Re(ls) rho) and reaches
        // 100% in the components that carry ls^2, however deep the point. The
        // small-distance form expands about the vertical and is the better of the two
        // up to an argument of about 2, gaining accuracy with depth.
        if (ls.real() * rho < 2.0) {
            gasyrh(rho, zz, zp, f);
            return;
        }
        gasy1i(rho, zz, zp, ls, iexp, f);
        return;
    }
    gasy2i(rho, zz, zp, ls, iexp, f);
    const double R2 = std::sqrt(rho * rho + zp * zp);
    // Second saddle point, for the path that runs straight through the lower medium: k2 times the
    // sine of its angle from the vertical.
    const complex s = rho * k2 / R2;
    const complex u = std::sqrt(s * s - k1 * k1);
    // The left side is the log of this term's decay, counted relative to a vertical path of length
    // |zp|; below -10 (a factor near 4.5e-5) it is left out. The second condition keeps s well
    // away from the branch point at k1.
    if (k2.imag() * R2 - zz * u.real() - std::abs(zp) * k2.imag() > -10.0 && s.real() > 1.5 * r1) {
        complex g[10]{};
        // Close to the interface on both sides the saddle-point form gives way to gasy2zz, which
        // expands in powers of zp and so needs a small |zp|.
        if (std::abs(zp) < sp(0.2f) * rho && zz < sp(0.4f) && std::abs(zp) < 0.25)
            gasy2zz(rho, zz, zp, k1, k2, g);
        else
            gasy1i(rho, zz, zp, s, 1, g);
        for (int k = 0; k < 10; ++k) f[k] += g[k];
    }
}

// Complementary error function for complex z, by power series near the origin and by continued
// fraction elsewhere. For z = 1 the series terms 1.1284, -0.3761, 0.1128, ... sum to 0.8427 and
// the result is 0.1573.
complex erfcf(complex z) {
    if (std::abs(z.real()) < 2.0 && std::abs(z) < 5.0) {
        const complex z2 = z * z;
        complex power = z;  // (-1)^n z^(2n+1) / n!
        complex erf = 0.0;
        for (int n = 0; n < 100; ++n) {
            const complex term = 1.128379167 * power / static_cast<double>(2 * n + 1);
            erf += term;
            // Measured against 1 - erf, the value returned, because that difference can be much
            // smaller than erf itself.
            if (std::abs(term) <= 1e-7 * std::abs(erf - 1.0)) break;
            power *= -z2 / static_cast<double>(n + 1);
        }
        return 1.0 - erf;
    }
    // The fraction is used for a non-negative real part; the other half plane follows from
    // erfc(-x) = 2 - erfc(x).
    const bool left = z.real() < 0.0;
    const complex x = left ? -z : z;
    // Modified Lentz evaluation of x + (1/2)/(x + 1/(x + (3/2)/(x + ...))).
    const double tiny = sp(1e-30f);
    complex fraction = x;
    // Lentz's method divides by these running values, so a vanishing one is replaced by a tiny
    // number.
    if (std::abs(fraction) < tiny) fraction = tiny;
    complex c = fraction, d = 0.0;
    for (int n = 1; n <= 100; ++n) {
        const double a = 0.5 * n;
        d = x + a * d;
        if (std::abs(d) < tiny) d = tiny;
        c = x + a / c;
        if (std::abs(c) < tiny) c = tiny;
        d = 1.0 / d;
        const complex delta = c * d;
        fraction *= delta;
        if (std::abs(delta - 1.0) < sp(1e-7f)) break;
    }
    const complex value = std::exp(-x * x) / 1.772453851 / fraction;
    return left ? 2.0 - value : value;
}

// Computes the coefficients of gasyrh that depend on the wave numbers alone, and stores the wave
// numbers with them so both stay consistent. Needed again whenever the ground changes. Neither
// wave number nor their sum may be zero.
void gasyrhconst(complex k1, complex k2) {
    const complex i = j;
    const complex kk = k1 * k2;
    const complex Q = 1.0 / (k1 + k2), V = Q / kk, C = Q / (kk * kk * kk);
    const complex A = k1 * k1 - kk + k2 * k2, B = k1 * k1 + kk + k2 * k2;
    const complex c13 = (k2 * k2 - k1 * k1) / (8.0 * kk * kk * kk);
    // The order is fixed: gasyrh picks entries by 1-based position. Entries 22 to 24 and 37 to 39
    // carry k1 - k2 or its negative, so components 4 and 9 vanish for equal media, as they do in
    // gasy1i.
    const complex c[39] = {
        -i * V,
        -(i / 2.0) * A * C,
        (i / 4.0) * V,
        -i * Q,
        -(i / 2.0) * V,
        (i / 4.0) * Q,
        -(i / 8.0) * B * C,
        (i / 8.0) * V,
        -(i / 64.0) * Q,
        -k1 * Q,
        (k2 - k1) * V / 2.0,
        k1 * Q / 4.0,
        c13,
        (k1 - k2) * V / 8.0,
        -k1 * Q / 64.0,
        k2 * Q,
        (k2 - k1) * V / 2.0,
        -k2 * Q / 4.0,
        c13,
        (k1 - k2) * V / 8.0,
        k2 * Q / 64.0,
        (k2 - k1) * V,
        (k2 - k1) * (k1 * k1 + k2 * k2) * C / 2.0,
        (k1 - k2) * V / 4.0,
        k1 * V / 2.0,
        k1 * k1 * (k1 - k2) * C / 4.0,
        -k1 * V / 16.0,
        (i / 2.0) * V,
        (i / 4.0) * A * C,
        -(i / 16.0) * V,
        -k2 * V / 2.0,
        k2 * k2 * (k1 - k2) * C / 4.0,
        k2 * V / 16.0,
        (i / 2.0) * Q,
        (i / 4.0) * V,
        -(i / 16.0) * Q,
        (k2 - k1) * V / 2.0,
        (k1 * k1 + k2 * k2) * (k2 - k1) * C / 4.0,
        (k1 - k2) * V / 16.0,
    };
    for (int n = 0; n < 39; ++n) gasyrhcom.c[n] = c[n];
    gasyrhcom.k1 = k1;
    gasyrhcom.k2 = k2;
}

// Expands the exponent about the vertical in t = lambda^2: T is its constant part, X the
// coefficient of t and Z that of t^2. The Bessel functions are expanded in powers of rho, which
// limits the form to small rho. The exponential is part of the result; there is no iexp switch.
void gasyrh(double rho, double zz, double zp, complex* f) {
    const complex k1 = gasyrhcom.k1, k2 = gasyrhcom.k2;
    const complex P = zz / k1 - zp / k2;
    const complex X = (j / 2.0) * P;
    // With both heights at zero X and Z vanish and the divisions below would fail, so zeros are
    // returned.
    if (std::abs(X) < sp(1e-10f)) {
        clear(f);
        return;
    }
    const complex Z = (j / 8.0) * (zz / (k1 * k1 * k1) - zp / (k2 * k2 * k2));
    const complex s = std::sqrt(-Z);
    const complex phi = std::sqrt(constn.pi) * std::exp(-X * X / (4.0 * Z)) * erfcf(-X / (2.0 * s));
    const complex T = std::exp(j * (zp * k2 - zz * k1));
    // g0, g1 and g2 are the integrals of 1, t and t^2 times exp(X t + Z t^2) over t from 0 to
    // infinity, times T. Integration by parts links them: g1 = -(T + X g0)/(2 Z) and g2 = -(g0 + X
    // g1)/(2 Z).
    const complex g0 = phi * T / (2.0 * s);
    const complex g1 = T * (phi * X * s - 2.0 * Z) / (4.0 * Z * Z);
    const complex g2 = T * (2.0 * X * s + phi * (X * X - 2.0 * Z)) / (8.0 * Z * Z * s);
    const double r2 = rho * rho, r4 = r2 * r2;
    // Coefficient positions (1-based) of each component's terms: G0; G1, G1 rho^2;
    // G2, G2 rho^2, G2 rho^4 (0 = no term).
    struct terms {
        int a, b0, b2, d0, d2, d4;
    };
    static constexpr terms layout[10] = {
        {0, 1, 0, 2, 3, 0},    {4, 5, 6, 7, 8, 9},    {10, 11, 12, 13, 14, 15}, {16, 17, 18, 19, 20, 21},
        {0, 22, 0, 23, 24, 0}, {0, 25, 0, 26, 27, 0}, {0, 28, 0, 29, 30, 0},    {0, 31, 0, 32, 33, 0},
        {0, 34, 0, 35, 36, 0}, {0, 37, 0, 38, 39, 0},
    };
    auto coef = [](int n) { return n == 0 ? complex(0.0) : gasyrhcom.c[n - 1]; };
    // Row 0, for instance, gives f[0] = c1 g1 + (c2 + c3 r2) g2. The ratio c3/c1 = -1/4 is the
    // second term of the series 1 - x^2/4 + x^4/64 of the Bessel function J0.
    for (int m = 0; m < 10; ++m) {
        const terms& t = layout[m];
        f[m] = coef(t.a) * g0 + (coef(t.b0) + coef(t.b2) * r2) * g1 +
               (coef(t.d0) + coef(t.d2) * r2 + coef(t.d4) * r4) * g2;
        // These three components are odd in rho and vanish on the axis.
        if (m == 5 || m == 7 || m == 8) f[m] *= rho;
    }
}

// First-order saddle-point form: the integrand's factors are taken at lambda_s and multiplied by a
// width from the curvature of the exponent. lambda_s must satisfy the saddle-point condition,
// because the fallbacks below rely on it. Overwrites all ten components.
void gasy1i(double rho, double zz, double zp, complex lambda_s, int iexp, complex* f) {
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    // The squared wave numbers keep their loss: with their real parts alone the
    // exponential below would lose the ground's attenuation and a point deep inside the
    // critical angle would come out orders of magnitude too strong.
    const complex K1 = k1 * k1, K2 = k2 * k2;
    const complex ls = lambda_s;
    const complex u2 = std::sqrt(ls * ls - K2);
    complex u1 = std::sqrt(ls * ls - K1);
    // Picks the wave travelling upwards: near ls = 0 the root must be close to +j k1, so that
    // exp(-zz u1) becomes exp(-j k1 zz).
    if (ls.real() <= k1.real() && u1.imag() < 0.0) u1 = -u1;
    const double small = sp(0.01f);
    // The saddle-point condition reads zp/u2 - zz/u1 = j rho/ls. P, Q and R are rho/ls, zp/u2 and
    // zz/u1; where a divisor is nearly zero, the condition supplies the value from the other two.
    // P at ls = 0 is the limit for the vertical.
    const complex P = std::abs(ls / k1) > small ? rho / ls : zz / k1 - zp / k2;
    const complex Q = std::abs(u2 / k2) > small ? zp / u2 : zz / u1 + j * P;
    const complex R = std::abs(u1 / k1) > small ? zz / u1 : zp / u2 - j * P;
    const complex S = std::sqrt(u1 * u1 * K2 * Q - u2 * u2 * K1 * R);
    // W^2 is minus one over the second derivative of the exponent at the saddle point; the sign of
    // the root is chosen with a non-negative imaginary part.
    complex W = u1 * u2 / S;
    if (W.imag() < 0.0) W = -W;
    const complex Y = W / std::sqrt(P);
    complex F = sp(0.2250791f) * complex(1.0, 1.0) * k1 * Y;
    if (iexp != 0) F *= zzexp(zp * u2 - zz * u1 - j * ls * rho);
    // T1 holds the denominator that can vanish at the Sommerfeld pole, and T2 adds the factor
    // 1/(u1 + u2).
    const complex T1 = F / (K2 * u1 + K1 * u2);
    const complex T2 = T1 / (u1 + u2);
    f[0] = ls * ls * T1;
    f[1] = F / (u1 + u2);
    f[2] = -u1 * f[1];
    f[3] = u2 * f[1];
    f[4] = (K1 - K2) * ls * ls * T2;
    f[5] = j * ls * u1 * T1;
    f[6] = -j * T1 / P;
    // Here and in f[9], 1/P stands for ls/rho, which stays usable on the axis where rho = 0.
    f[7] = -j * ls * u2 * T1;
    f[8] = -j * ls * f[1];
    f[9] = j * (K1 - K2) * T2 / P;
}

namespace {

thread_local gasy2i_kept kept2;

// Skips the work while both wave numbers stay within 1e-8 of k1's real part from those of the last
// call on this thread. Otherwise it renews the kept squares and the pole values in gasaveh
// together; gasy2i reads both sets.
void refresh_pole_constants(complex k1, complex k2) {
    const double tol = sp(1e-8f) * k1.real();
    const bool same = kept2.valid && std::abs(k1.real() - kept2.ck1x.real()) <= tol &&
                      std::abs(k1.imag() - kept2.ck1x.imag()) <= tol &&
                      std::abs(k2.real() - kept2.ck2x.real()) <= tol &&
                      std::abs(k2.imag() - kept2.ck2x.imag()) <= tol;
    if (same) return;
    kept2.valid = true;
    kept2.ck1x = k1;
    kept2.ck2x = k2;
    kept2.q1 = k1 * k1;
    kept2.q2 = k2 * k2;
    kept2.qdiff = kept2.q1 - kept2.q2;
    const complex sum = kept2.q1 + kept2.q2;
    const complex kk = k1 * k2;
    gasaveh.ksum_root = std::sqrt(sum);
    gasaveh.residue = j * std::sqrt(kk * kk * kk) /
                      ((kept2.q1 * kept2.q1 - kept2.q2 * kept2.q2) * std::sqrt(std::sqrt(sum)));
    // At kp the two terms of k2^2 u1 + k1^2 u2 are equal in size. With k1 = 1 and k2 = 2, kp^2 =
    // 4/5, so u1^2 = -0.2 and u2^2 = -3.2, and 16 x 0.2 = 1 x 3.2.
    gasaveh.kp = kk / gasaveh.ksum_root;
    gasaveh.g1_pole = std::sqrt(gasaveh.kp * gasaveh.kp - kept2.q1);
    if (gasaveh.g1_pole.imag() < 0.0) gasaveh.g1_pole = -gasaveh.g1_pole;
    gasaveh.g2_pole = std::sqrt(gasaveh.kp * gasaveh.kp - kept2.q2);
}

}  // namespace

// Saddle-point form with the next-order terms, which stay when zz goes to zero and the leading
// term vanishes. f must be cleared beforehand, as gasyeh does, because the early return leaves it
// untouched. rho must not be zero.
void gasy2i(double rho, double zz, double zp, complex lambda_s, int iexp, complex* f) {
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    refresh_pole_constants(k1, k2);
    const complex L = lambda_s;
    const complex q1 = kept2.q1, q2 = kept2.q2;
    const complex c2 = L * L - q2;
    const complex c = std::sqrt(c2);
    const complex w = zp * L / c - j * rho;
    if (std::abs(w) < sp(1e-10f)) return;
    // By the saddle-point condition w = zz L/u1, so g = u1/zz. The product zz g therefore stands
    // for u1 throughout, and g stays usable when zz and u1 become small together.
    const complex g = L / w;
    const complex g3 = g * g * g;
    const complex c3 = c * c2;
    const double zz2 = zz * zz;
    const complex X = zp * zz2 * q2 * g3 - q1 * c3;
    // zz M equals W of gasy1i, with zz taken out so that nothing here divides by it. The sign rule
    // is the same.
    complex M = std::sqrt(g3 * c3 / X);
    if (M.imag() < 0.0) M = -M;

    // First correction of the Hankel function for large argument: L + phi belongs to order zero, L
    // - 3 phi to order one.
    const complex phi = j / (8.0 * rho);
    const complex s = std::sqrt(L);
    const complex L2 = L * L, L4 = L2 * L2;
    const complex g2 = g * g, c4 = c2 * c2;
    const complex C0 = c * g * M / (24.0 * X);
    const complex Y =
        c4 * c4 * q1 * q1 + zp * zp * zz2 * zz2 * zz2 * g2 * g2 * g2 * g2 * q2 * q2 -
        zp * c * g * q1 * q2 *
            (10.0 * zz2 * g2 * L2 * c2 - zz2 * zz2 * g2 * g2 * (4.0 * L2 + q2) - c4 * (4.0 * L2 + q1));
    const complex ft1 = zz * M + 9.0 * zz * C0 * Y / (X * X);
    const complex ft2 = -36.0 * L * C0 * (q1 * c4 * c - zp * zz2 * zz2 * g2 * g2 * g * q2) / X;
    const complex ft3 = 12.0 * g2 * c2 * C0;
    complex exx = sp(1.4142135f) * complex(1.0, 1.0) / std::sqrt(rho);
    // zz2 g is zz u1, so this is the exponent used in gasy1i.
    if (iexp != 0) exx *= zzexp(zp * c - zz2 * g - j * L * rho);

    // Psi is u1 + u2 and D is k2^2 u1 + k1^2 u2. Z1 and Z2 are zz and zz^3 times the first and
    // second derivatives of 1/D with respect to lambda; -Om and EA are the same for 1/Psi, and Q7
    // to Q9 combine them for 1/(Psi D).
    const complex Psi = c + zz * g;
    const complex Om = L / (Psi * c * g);
    const complex D = zz * g * q2 + c * q1;
    const complex Z1 = -L * (zz * q1 / c + q2 / g) / (D * D);
    const complex zc = zz / c;
    const complex Z2 = q1 * q2 * (zc * zc * zc + 1.0 / g3) / (D * D) + 2.0 * zz * Z1 * Z1 * D;
    const complex EA = (zz2 * zz * q2 / c3 + q1 / g3) / (Psi * Psi) + 2.0 * zz * Om * Om * Psi;
    const complex Q7 = 1.0 / (Psi * D);
    const complex Q8 = Z1 / Psi - Om / D;
    const complex Q9 = EA / D + Z2 / Psi - 2.0 * zz * Z1 * Om;
    const complex La = (L + phi) / s;
    const complex L3 = (L - 3.0 * phi) * s;
    const complex P15 = (L + phi) * L * s;
    const complex Lr = L * rho;
    const double zz3 = zz2 * zz;
    // Ta and W1 are zz and zz^3 times the first and second derivatives of P15. The A and B pairs
    // do the same for the other numerators, some with the sign taken out, which the sums below put
    // back.
    const complex Ta = zz * (40.0 * Lr + 3.0 * j) * s / (16.0 * rho);
    const complex W1 = 3.0 * zz3 * (40.0 * Lr + j) / (32.0 * rho * s);
    const complex A2 = zz * (8.0 * Lr - j) / (16.0 * rho * L * s);
    const complex B2 = zz3 * (3.0 * j - 8.0 * Lr) / (32.0 * rho * L2 * s);
    const complex A3 = (8.0 * Lr * (q1 - 3.0 * L2) - j * (q1 + L2)) / (16.0 * rho * L * s * g);
    const complex B3 =
        ((j - 24.0 * Lr) * L4 + 6.0 * q1 * L2 * (8.0 * Lr + j) + q1 * q1 * (8.0 * Lr - 3.0 * j)) /
        (32.0 * rho * L2 * s * g3);
    const complex A4 = zz * ((j - 8.0 * Lr) * q2 + (24.0 * Lr + j) * L2) / (16.0 * rho * L * s * c);
    const complex B4 =
        zz3 * ((j - 24.0 * Lr) * L4 + 6.0 * q2 * L2 * (8.0 * Lr + j) + q2 * q2 * (8.0 * Lr - 3.0 * j)) /
        (32.0 * rho * L2 * s * c3);
    const complex zg2 = zz2 * g2;
    const complex A6 = (6.0 * L2 + 3.0 * zg2 + 8.0 * j * Lr * (3.0 * zg2 + 2.0 * L2)) / (16.0 * rho * s * g);
    const complex B6 = (8.0 * j * Lr * (16.0 * L2 * zg2 - 4.0 * L4 + 3.0 * zg2 * zg2) -
                        3.0 * (4.0 * L4 - 8.0 * L2 * zg2 + zg2 * zg2)) /
                       (32.0 * rho * L * s * g3);
    const complex A7 = 3.0 * zz * (1.0 + 8.0 * j * Lr) / (16.0 * rho * s);
    const complex B7 = 3.0 * zz3 * (1.0 - 8.0 * j * Lr) / (32.0 * rho * L * s);
    const complex A8 =
        zz * (3.0 * q2 * (1.0 + 8.0 * j * Lr) - L2 * (9.0 + 40.0 * j * Lr)) / (16.0 * rho * s * c);
    const complex B8 = zz3 *
                       (3.0 * q2 * q2 * (1.0 - 8.0 * j * Lr) - 3.0 * L4 * (3.0 + 40.0 * j * Lr) +
                        2.0 * q2 * L2 * (9.0 + 88.0 * j * Lr)) /
                       (32.0 * rho * L * s * c3);
    // a is the value of an integrand factor, b and d its first and second derivatives scaled by zz
    // and zz^3. For f[0] the factor is P15/D, and b and d are its product-rule expansions.
    auto mix = [&](complex a, complex b, complex d) { return a * ft1 + b * ft2 + d * ft3; };
    const complex zgL = zz * g * La;
    const complex izgL3 = j * zz * g * L3;
    f[0] = exx * mix(P15 / D, Ta / D + Z1 * P15, W1 / D + 2.0 * zz * Z1 * Ta + Z2 * P15);
    f[1] = exx * mix(La / Psi, A2 / Psi - Om * La, B2 / Psi - 2.0 * zz * A2 * Om + EA * La);
    f[2] = exx * mix(-zgL / Psi, A3 / Psi + Om * zgL, B3 / Psi - 2.0 * zz * A3 * Om - EA * zgL);
    f[3] = exx * mix(c * La / Psi, A4 / Psi - Om * c * La, EA * c * La - 2.0 * zz * A4 * Om - B4 / Psi);
    f[4] = exx * (q1 - q2) * mix(P15 * Q7, Ta * Q7 + Q8 * P15, Q7 * W1 + 2.0 * zz * Q8 * Ta + Q9 * P15);
    f[5] = exx * mix(izgL3 / D, A6 / D + izgL3 * Z1, B6 / D + 2.0 * zz * Z1 * A6 + izgL3 * Z2);
    f[6] = (exx / rho) * mix(-j * L3 / D, -(A7 / D + j * Z1 * L3), B7 / D - 2.0 * zz * Z1 * A7 - j * Z2 * L3);
    f[7] =
        exx * mix(-j * c * L3 / D, A8 / D - j * c * L3 * Z1, B8 / D + 2.0 * zz * Z1 * A8 - j * c * L3 * Z2);
    f[8] = exx * mix(-j * L3 / Psi, j * L3 * Om - A7 / Psi, B7 / Psi + 2.0 * zz * A7 * Om - j * EA * L3);
    f[9] = (exx * (q1 - q2) / rho) *
           mix(j * L3 * Q7, Q7 * A7 + j * Q8 * L3, 2.0 * zz * Q8 * A7 - Q7 * B7 + j * Q9 * L3);

    // The Sommerfeld pole near the saddle point.
    const complex kp = gasaveh.kp, G4 = gasaveh.g1_pole, G5 = gasaveh.g2_pole;
    // bb^2 is the exponent at the saddle point minus the exponent at the pole, so it measures how
    // close the two are.
    const complex bb = std::sqrt((zp * c - zz2 * g - j * Lr) - (zp * G5 + zz * G4 - j * kp * rho));
    const complex fp = fbars(j * bb) + 1.0 / (2.0 * bb * bb);
    const complex pt = exx * gasaveh.residue * fp * sp(0.70710677f) / bb;
    const complex near = kp * (kp + phi), far = kp - 3.0 * phi;
    // Components 1, 2, 3 and 8 have no D in their denominator, hence no pole, and get no
    // correction. The others repeat their own factors with L, c and zz g replaced by the pole's
    // kp, G5 and G4.
    f[0] += pt * near;
    f[4] += pt * near * (q1 - q2) / (G5 - G4);
    f[5] -= j * pt * far * G4;
    f[6] -= j * pt * far / rho;
    f[7] -= j * pt * far * G5;
    f[9] += j * pt * far * (q1 - q2) / (rho * (G5 - G4));
}

// Second contribution beyond the critical angle for points near the interface. The integrand is
// expanded about lambda = k2, where the root u2 vanishes. Linearizing u1 there as (k2 lambda -
// k1^2)/s turns the height zz into an imaginary part of the distance omega. s must not be zero, so
// the media must differ.
void gasy2zz(double rho, double zz, double zp, complex k1, complex k2, complex* f) {
    const complex q1 = k1 * k1, q2 = k2 * k2;
    const complex s = std::sqrt(q2 - q1);
    const complex omega = rho - j * zz * k2 / s;
    const complex w = k2 * omega;
    const complex E = std::sqrt(constn.pi / 2.0) * std::exp(-j * w);
    const complex c = complex(1.0, 1.0) * E;
    const complex root = std::sqrt(omega);
    // Omega^(n/2) for odd n.
    auto half_power = [&](int n) { return std::pow(omega, (n - 1) / 2) * root; };
    const complex r2 = 2.0 * w * (2.0 * w * (2.0 * w - 9.0 * j) - 45.0) + 105.0 * j;
    const complex m2 = w * (2.0 * w * (w - 6.0 * j) - 45.0) + 105.0 * j;
    const complex p1 = w * (2.0 * w - 15.0 * j) - 75.0;
    const complex p2 = 2.0 * w * p1 + 525.0 * j;
    const complex p3 = 4.0 * w * p2 + 4725.0;
    const complex p4 = 2.0 * w * p3 - 10395.0 * j;
    // Each entry is j times the derivative of the one before with respect to omega, so a step in
    // the index adds one factor lambda to the integrand. For example t[1] = j dt[0]/d omega.
    const complex t[6] = {
        -c / (2.0 * half_power(3)),
        c * (3.0 * j - 2.0 * w) / (4.0 * half_power(5)),
        c * (15.0 - 4.0 * w * (w - 3.0 * j)) / (8.0 * half_power(7)),
        -c * r2 / (16.0 * half_power(9)),
        -c * (8.0 * w * m2 + 945.0) / (32.0 * half_power(11)),
        -c * p4 / (64.0 * half_power(13)),
    };
    const complex rk = rho * k2;
    const complex R = rk * std::sqrt(rk);
    // Linear forms in lambda of the Hankel factors: a2 + a3 lambda for order zero (components 0 to
    // 4), a1 + a4 lambda for order one (components 5 to 9).
    const complex a1 = (9.0 * k2 + 8.0 * j * rho * q2) / R;
    const complex a2 = (8.0 * rho * q2 + 3.0 * j * k2) / R;
    const complex a3 = (8.0 * rho * k2 - j) / R;
    const complex a4 = (8.0 * j * rho * k2 - 3.0) / R;

    // The B values are taken in threes as coefficients of 1, lambda and lambda^2. They are
    // polynomials in zp up to its cube, which is why gasyeh admits only |zp| below 0.25 here.
    const double z = zp, z2 = zp * zp, z3 = z2 * zp;
    const complex B1 = k2 * (2.0 * z * q2 * q2 * (3.0 - z2 * q2) + 2.0 * z * q1 * q1 * (z2 * q2 - 3.0) +
                             q1 * (z3 * q2 * q2 - 3.0 * s + 3.0 * z * q2 * (z * s - 1.0)));
    const complex B2 = z * (3.0 * q2 * q2 * (1.0 - z2 * q2) + z * q1 * q2 * (3.0 * s + z * q2) +
                            q1 * q1 * (4.0 * z2 * q2 - 6.0));
    const complex B3 = z3 * k2 * (2.0 * q1 * q1 - q2 * q2);
    const complex B4 = z * q1 * (z2 * q2 - 3.0) + 3.0 * s * (z2 * q2 - 1.0);
    const complex B5 = z * k2 * (3.0 * z * s - 3.0 + z2 * (q1 + q2));
    const complex B6 = z3 * q2;
    const complex B7 = 3.0 * q1 * (z2 * q2 - 1.0) + q2 * (z * (6.0 * s - z * q2 * (2.0 * z * s + 3.0)) + 3.0);
    const complex B8 = z * k2 * (z * q2 * (4.0 * z * s + 3.0) - 6.0 * s - 3.0 * z * q1);
    const complex B9 = 2.0 * z3 * q2 * s;
    const complex B10 = k2 * (3.0 * z * q1 * q2 * s * (z2 * q2 - 3.0) +
                              q2 * q2 * (z * (3.0 * s + z * q2 * (3.0 - z * s)) - 3.0) +
                              q1 * q1 * (z * (z * q2 * (2.0 * z * s - 3.0) - 6.0 * s) + 3.0));
    const complex B11 = z * (z * q2 * q2 * q2 * (z * s - 3.0) + s * q1 * q2 * (6.0 - 5.0 * z2 * q2) +
                             q1 * q1 * (6.0 * s + z * q2 * (3.0 - 4.0 * z * s)));
    const complex B12 = 2.0 * z3 * k2 * q1 * s * (q1 + q2);
    const complex B13 =
        3.0 * k2 * q2 * (1.0 - z2 * q2) + q1 * k2 * (z * (6.0 * s + z * q2 * (3.0 - 2.0 * z * s)) - 3.0);
    const complex B14 = z * (3.0 * z * q2 * q2 + q1 * (z * q2 * (4.0 * z * s - 3.0) - 6.0 * s));
    const complex B15 = 2.0 * z3 * k2 * q1 * s;

    // sum over n = 0..3 of (sum over i + j = n of x_i y_j) t_(n + m).
    auto series = [&](complex x0, complex x1, complex y0, complex y1, complex y2, int m) {
        // Coefficients of the product (x0 + x1 lambda)(y0 + y1 lambda + y2 lambda^2). m raises the
        // power of lambda and may be at most 2, since n + m must stay within the six entries of t.
        const complex cn[4] = {x0 * y0, x0 * y1 + x1 * y0, x0 * y2 + x1 * y1, x1 * y2};
        complex sum = 0.0;
        for (int n = 0; n < 4; ++n) sum += cn[n] * t[n + m];
        return sum;
    };
    // Together with the exponential in E this leaves exp(-zz s), the decay in height at lambda =
    // k2: the parts zz k1^2/s and -zz k2^2/s add up to -zz s.
    const complex A0 = sp(1.4142135f) * complex(1.0, 1.0) * std::exp(zz * q1 / s) /
                       (24.0 * std::sqrt(constn.pi) * s * (q2 - q1));
    const complex F1 = A0 * std::sqrt(k2);
    const complex F2 = A0 / (q2 * q2 * std::sqrt(k2));
    f[0] = F2 * series(a2, a3, B1, -B2, B3, 2);
    f[1] = F1 * series(a2, a3, B4, -B5, B6, 0);
    // Multiplies f[1] by -u1 in its linear form (k1^2 - k2 lambda)/s, the second series carrying
    // the extra lambda. f[5] uses the same step.
    f[2] = F1 * (q1 * series(a2, a3, B4, -B5, B6, 0) - k2 * series(a2, a3, B4, -B5, B6, 1)) / s;
    f[3] = F1 * series(a2, a3, B7, B8, -B9, 0);
    f[4] = -F2 * series(a2, a3, B10, B11, B12, 2);
    f[5] = -F2 * (q1 * series(a1, a4, B1, -B2, B3, 1) - k2 * series(a1, a4, B1, -B2, B3, 2)) / s;
    f[6] = -F2 * series(a1, a4, B1, -B2, B3, 1) / rho;
    f[7] = -q2 * F2 * series(a1, a4, B13, B14, -B15, 1);
    f[8] = -F1 * series(a1, a4, B4, -B5, B6, 1);
    f[9] = -F2 * series(a1, a4, B10, B11, B12, 1) / rho;
}

// Clearing valid through this reference makes the next gasy2i call on the same thread compute its
// constants afresh.
gasy2i_kept& gasy2i_constants_kept() { return kept2; }

}  // namespace qir42
