// The five integrals of the thin-wire kernel when the current wave number differs
// from the medium's (insulated segments), by Romberg quadrature; near the segment
// the static singularity is subtracted and integrated in closed form.
#include <cmath>

#include "qir42/kernels/wire_kernel.hpp"
#include "qir42/numerics/rombg.hpp"

namespace qir42 {
namespace {

// Parameters of the integrand while efint integrates.
struct tmi_block {
    // Both wave numbers are already multiplied by j.
    complex jk, jkj;
    double zp, rhoa2;
    int plain;  // 1 when the static singularity is not subtracted
};

void gf(const tmi_block& t, double zz, complex* v) {
    const double dz = zz - t.zp;
    const double r = std::sqrt(t.rhoa2 + dz * dz);
    const complex x0 = -t.jk * r;
    if (t.plain == 1) {
        const complex g = zzexp(x0) / r;
        const complex ep = std::exp(t.jkj * zz), em = std::exp(-t.jkj * zz);
        v[0] = g;
        v[1] = g * ep;
        v[2] = g * em;
        v[3] = -dz * g * ep;
        v[4] = -dz * g * em;
        return;
    }
    // Exponents relative to the field point: exp(jkj zp) is left out here and multiplied back in
    // by efint after the integration.
    const complex xp = t.jkj * dz - t.jk * r;
    const complex xm = -t.jkj * dz - t.jk * r;
    complex d0, dp, dm;
    // Near the point, the differences below would subtract almost equal numbers and then divide by
    // a small r; at |x| = 0.001, exp(x) - 1 - x is only about 5e-7. The series form the remainder
    // directly.
    if (std::abs(t.jk) * r <= sp(0.2f)) {
        // (e^x0 - 1)/R = -jk sum x0^n/(n+1)!; e^x - 1 - x = sum_{n>=2} x^n/n!.
        static constexpr double kInvFact[10] = {1.0,       1.0,       0.5,        1.0 / 6,     1.0 / 24,
                                                1.0 / 120, 1.0 / 720, 1.0 / 5040, 1.0 / 40320, 1.0 / 362880};
        complex s0 = 0.0;
        for (int n = 6; n >= 0; --n) s0 = s0 * x0 + kInvFact[n + 1];
        d0 = -t.jk * s0;
        auto tail = [](complex x) {
            complex term = x * x / 2.0, s = term;
            for (int n = 3; n <= 8; ++n) {
                term *= x / static_cast<double>(n);
                s += term;
            }
            return s;
        };
        dp = tail(xp) / r;
        dm = tail(xm) / r;
    } else {
        d0 = (std::exp(x0) - 1.0) / r;
        dp = (std::exp(xp) - 1.0 - xp) / r;
        dm = (std::exp(xm) - 1.0 - xm) / r;
    }
    v[0] = d0;
    v[1] = dp;
    v[2] = dm;
    v[3] = -dz * dp;
    v[4] = -dz * dm;
}

}  // namespace

void efint(double s, double rhoa, double zp, complex k, complex kj, complex results[5]) {
    const double h = s / 2.0;
    const complex j(0.0, 1.0);
    // With the point at the centre, each integrand is even or odd in z', so the upper half is
    // enough.
    const bool half = std::abs(zp) / s < sp(1e-6f);
    const double lower = half ? 0.0 : -h;
    const double zu = h - zp, zl = lower - zp;
    const double ru = std::sqrt(rhoa * rhoa + zu * zu), rl = std::sqrt(rhoa * rhoa + zl * zl);
    const double len = h - lower;
    const double ik = 1.0 / std::abs(k);
    tmi_block t{j * k, j * kj, zp, rhoa * rhoa, 1};
    // True when the point is within 1/|k| of the integration range, both along the axis and away
    // from it; farther off the integrand is smooth enough to integrate whole.
    const bool subtract = zu >= -ik && zl <= ik && rhoa <= ik;
    complex a[5];
    if (!subtract) {
        rombg(
            lower, h, 5, [&](double zz, complex* v) { gf(t, zz, v); }, a, 0.0, 1e-5);
    } else {
        // The lambda holds t by reference, so this must be set before the quadrature starts.
        t.plain = 0;
        // At or beyond the upper end, z + R is a difference of nearly equal numbers near the axis,
        // so the R - z form is used.
        const double j0 = zu > 0.0 ? std::log((zu + ru) / (zl + rl)) : std::log((rl - zl) / (ru - zu));
        rombg(
            lower, h, 5, [&](double zz, complex* v) { gf(t, zz, v); }, a, sp(0.01f) * j0, 1e-5);
        const complex jk = t.jk, jkj = t.jkj;
        const double dr = ru - rl;
        const double q = (zu * ru - zl * rl - rhoa * rhoa * j0) / 2.0;
        // Adds back what gf removed: the integral of 1/R for the first, and of (1 + x)/R for the
        // others, where dr is the integral of (z' - zp)/R and q that of (z' - zp)^2/R.
        a[0] += j0;
        a[1] += j0 - jk * len + jkj * dr;
        a[2] += j0 - jk * len - jkj * dr;
        const complex common = -dr + jk * (zu * zu - zl * zl) / 2.0;
        a[3] += common - jkj * q;
        a[4] += common + jkj * q;
        // Must follow the additions above, since the closed parts were also taken without the
        // factor exp(+-jkj zp).
        const complex ep = std::exp(jkj * zp), em = std::exp(-jkj * zp);
        a[1] *= ep;
        a[3] *= ep;
        a[2] *= em;
        a[4] *= em;
    }
    results[0] = a[0];
    results[1] = (a[1] - a[2]) / (2.0 * j);
    results[2] = (a[1] + a[2]) / 2.0;
    results[3] = (a[3] - a[4]) / (2.0 * j);
    results[4] = (a[3] + a[4]) / 2.0;
    // The sine integral and the cosine one weighted by z' - zp are odd and vanish; the other three
    // are twice their half-range values.
    if (half) {
        results[1] = 0.0;
        results[4] = 0.0;
        results[0] *= 2.0;
        results[2] *= 2.0;
        results[3] *= 2.0;
    }
}

}  // namespace qir42
