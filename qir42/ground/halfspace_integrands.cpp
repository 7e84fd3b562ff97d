// The half-space integrand family of the GN3 ground on a complex contour and on the real
// axis, and the helpers that place the branch-cut paths.
//
// Every gamma = sqrt(lambda^2 - k^2) is the product of two principal roots, which puts
// its cuts on the lines through +-k; one of two rules then picks the sheet. The
// vertical-cut rule (ordinary contours) flips the root below and left of the branch
// point, the horizontal-cut rule (branch-cut integrals) only on the line leftwards of it.
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/numerics/bessel.hpp"
#include "qir42/numerics/contour_quadrature.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {
namespace {

enum class cut { vertical, horizontal };

// The principal root of d jumps across the line to the left of k. Flipping the sign for d in the
// lower left quadrant moves that jump to the line straight below k: at d = -1 - 0.01j the root is
// near -j and becomes near +j, which matches the value just above the line.
complex gamma_root(complex lambda, complex k, cut rule) {
    const complex d = lambda - k;
    complex g = std::sqrt(d) * std::sqrt(lambda + k);
    if (d.real() < 0.0 && (rule == cut::vertical ? d.imag() < 0.0 : d.imag() == 0.0)) g = -g;
    return g;
}

// The ten quantities without kernel and mapping factors (steps 2 and 3 of the core),
// scaled by the path factor w.
void core_terms(complex lambda, complex g1, complex g2, complex w, complex* f, int first, int last) {
    // The denominators dv and dh are shared by the ten terms. first and last count from 1, and
    // entries of f outside that range are left untouched.
    const complex dv = evlceh.k1sq * g2 + evlceh.k2sq * g1;
    const complex dh = g1 + g2;
    const complex l2 = lambda * lambda, l3 = l2 * lambda;
    const complex t[10] = {w * l3 / dv,        w * lambda / dh,   -g1 * w * lambda / dh, g2 * w * lambda / dh,
                           w * l3 / (dv * dh), w * l2 * g1 / dv,  -w * l2 / dv,          -w * l2 * g2 / dv,
                           -w * l2 / dh,       w * l2 / (dv * dh)};
    for (int k = first; k <= last; ++k) f[k - 1] = t[k - 1];
}

// Subtracts the large-lambda forms of components first..last.
void subtract_quasi_static(complex lambda, complex g1, complex* f, int first, int last) {
    // For large lambda g2 tends to g1, so dv tends to (k1sq + k2sq) g1 and dh to 2 g1, which turns
    // each core term into the form below. The path factor w is absent, so these forms fit only the
    // plain map.
    const complex e0 = zzexp(-(sicoord.siaz + sicoord.siap) * g1);
    const complex s = evlceh.ksq_sum;
    const complex l2 = lambda * lambda;
    const complex q[10] = {e0 * l2 * lambda / (g1 * s), e0 * lambda / (2.0 * g1),
                           -e0 * lambda / 2.0,          e0 * lambda / 2.0,
                           e0 * lambda / (2.0 * s),     e0 * l2 / s,
                           -e0 * l2 / (g1 * s),         -e0 * l2 / s,
                           -e0 * l2 / (2.0 * g1),       e0 / (2.0 * s)};
    for (int k = first; k <= last; ++k) f[k - 1] -= q[k - 1];
}

// 2 J1(x)/rho, by its series where x is small.
complex j1_over_rho(complex j1, complex lambda, complex x) {
    // With J1(x) = x/2 (1 - x^2/8 + ...) and x = rho lambda, rho cancels, so the result stays
    // finite at rho = 0, where it is simply lambda.
    if (std::abs(x) > sp(0.01f)) return 2.0 * j1 / sicoord.sirho;
    return lambda * (1.0 - x * x / 8.0);
}

}  // namespace

// dt is the derivative of the straight path in the mapped variable only. The factors that come
// from the square and the exponential are applied in sehfunca, so a change to a map here needs a
// matching change there.
void lambdt(double t, complex& lambda, complex& dt) {
    dt = cntour.cend - cntour.cstart;
    complex p = cntour.cstart + t * dt;
    switch (bctrcom.bc_state) {
        case 1:
            if (bctrcom.bc_pole_near != 0) p = std::exp(p) + bctrcom.pole_root;
            lambda = p * p + gndceh.k1;
            break;
        case 2:
            lambda = p * p + gndceh.k2;
            break;
        default:
            lambda = p;
    }
}

void sehfunca(complex lambda, complex g1, complex g2, complex* f) {
    complex w = zzexp(-(sicoord.siaz * g1 + sicoord.siap * g2));
    const int state = bctrcom.bc_state;
    // Since lambda = q^2 + k, d(lambda) = 2 q dq. The logarithmic map adds dq = (q - pole_root)
    // ds, which is multiplied in at the end.
    if (state == 1 || state == 2) w *= 2.0 * sqrth1(lambda - (state == 1 ? gndceh.k1 : gndceh.k2));
    core_terms(lambda, g1, g2, w, f, 1, 10);
    if (sicoord.siqs != 0) {
        if (state == 1) {
            write_line(unit_numbers::standard_output,
                       "SIFUNCA: Error - cannot do BC integral with QS extraction");
            stop();
        }
        subtract_quasi_static(lambda, g1, f, 1, 10);
    } else if (state == 1 && bctrcom.bc_pole_near != 0) {
        const complex q = sqrth1(lambda - gndceh.k1);
        for (int k = 0; k < sicoord.sinc; ++k) f[k] *= q - bctrcom.pole_root;
    }
}

void sehfuncs(double t, complex* f) {
    complex lambda, dt;
    lambdt(t, lambda, dt);
    const complex x = sicoord.sirho * lambda;
    complex k0, k1, k1r;
    if (sicoord.sikrn == 0) {
        complex j0, j1;
        bessel(x, j0, j1);
        // The two Hankel functions add up to 2 J, so the factor 2 gives paths that start at 0 the
        // same scale as the Hankel path in sehevalh.
        k0 = 2.0 * j0;
        k1 = 2.0 * j1;
        k1r = j1_over_rho(j1, lambda, x);
    } else {
        hank12(x, 2, k0, k1);
        k1r = k1 / sicoord.sirho;
    }
    const complex ka = gndceh.k1, kb = gndceh.k2;
    // On a branch-cut path the integrand is the jump across the cut, the difference between the
    // two signs of the root that belongs to that cut. The kernels do not depend on the sign, so
    // they are multiplied in afterwards.
    switch (sicoord.sibc) {
        case 1: {
            const complex g1 = gamma_root(lambda, ka, cut::horizontal);
            const complex g2 = gamma_root(lambda, kb, cut::vertical);
            complex other[10];
            sehfunca(lambda, g1, g2, f);
            sehfunca(lambda, -g1, g2, other);
            for (int k = 0; k < 10; ++k) f[k] -= other[k];
            break;
        }
        case 2: {
            const complex g1 = gamma_root(lambda, ka, cut::horizontal);
            const complex g2 = gamma_root(lambda, kb, cut::horizontal);
            complex other[10];
            sehfunca(lambda, g1, g2, f);
            sehfunca(lambda, g1, -g2, other);
            for (int k = 0; k < 10; ++k) f[k] -= other[k];
            break;
        }
        default:
            sehfunca(lambda, gamma_root(lambda, ka, cut::vertical), gamma_root(lambda, kb, cut::vertical), f);
    }
    for (int k = 0; k < 5; ++k) f[k] *= k0;
    f[5] *= k1;
    f[7] *= k1;
    f[8] *= k1;
    f[6] *= k1r;
    f[9] *= k1r;
    if (sicoord.sijac != 0)
        for (int k = 0; k < sicoord.sinc; ++k) f[k] *= dt;
}

void sehfuncra(int kernel, double lambda, complex* f) {
    // kernel 1 selects the five J0 quantities, 2 the five with J1, and other values all ten.
    const int first = kernel == 2 ? 6 : 1;
    const int last = kernel == 1 ? 5 : 10;
    const complex l = lambda;
    const complex g1 = std::sqrt(l * l - evlceh.k1sq);
    const complex g2 = std::sqrt(l * l - evlceh.k2sq);
    const complex w = zzexp(-(sicoord.siaz * g1 + sicoord.siap * g2));
    core_terms(l, g1, g2, w, f, first, last);
    if (sicoord.siqs != 0) {
        if (bctrcom.bc_state == 1) {
            write_line(unit_numbers::standard_output,
                       "SEHFUNCRA: Error - cannot do BC integral with QS extraction");
            stop();
        }
        subtract_quasi_static(l, g1, f, first, last);
    }
    const double x = sicoord.sirho * lambda;
    if (first == 1) {
        const double k0 = 2.0 * bessj0(x);
        for (int k = 1; k <= 5; ++k) f[k - 1] *= k0;
    }
    if (last == 10) {
        const double j1 = bessj1(x);
        const double k1 = 2.0 * j1;
        const complex k1r = j1_over_rho(j1, l, x);
        f[5] *= k1;
        f[7] *= k1;
        f[8] *= k1;
        f[6] *= k1r;
        f[9] *= k1r;
    }
}

// Looks along the ray from z0 for the point where the size of the second quantity falls to target.
// sijac is 0 meanwhile, so that stretching the ray does not change the measured values, and it is
// 1 on return whatever it was before. bc_state must be 0 for z0 and z1 to be points in lambda.
void sifsolve(void (*f)(double, complex*), double target, complex z0, complex z1, complex& z) {
    sicoord.sijac = 0;
    auto log_f2 = [&](double t) {
        complex v[10];
        f(t, v);
        const double m = std::abs(v[1]);
        return m <= 1e-180 ? -180.0 : std::log10(m);
    };
    const double goal = target <= 1e-180 ? -180.0 : std::log10(target);
    cntour.cstart = z0;
    cntour.cend = z1;
    // If the end is still above the goal, the ray is doubled up to three times, to at most 8 times
    // its first length.
    for (int n = 0; n < 3; ++n) {
        if (log_f2(1.0) <= goal) break;
        cntour.cend = cntour.cstart + 2.0 * (cntour.cend - cntour.cstart);
    }
    double lo = 0.0, hi = 1.0, t = 0.5;
    for (int n = 0; n < 20; ++n) {
        t = 0.5 * (lo + hi);
        const double v = log_f2(t);
        // A match within 0.1 in log10 is enough, a factor of about 1.26. The bisection assumes
        // that the size falls along the ray, so a value above the goal moves lo outwards.
        if (std::abs(v - goal) < sp(0.1f)) break;
        if (v >= goal)
            lo = t;
        else
            hi = t;
    }
    z = cntour.cstart + t * (cntour.cend - cntour.cstart);
    sicoord.sijac = 1;
}

// Returns the unit direction in which the size of the first quantity falls fastest, from forward
// differences of length h. Changes of -3 along the real and 4 along the imaginary axis give grad =
// 0.6 - 0.8j. If both are zero, ifail is 1 and grad is not written.
void sifgrad(void (*f)(double, complex*), complex z0, double h, complex& grad, int& ifail) {
    sicoord.sijac = 0;
    complex v[10];
    cntour.cstart = z0;
    cntour.cend = z0 + 1.0;
    f(0.0, v);
    const double s0 = std::abs(v[0]);
    f(h, v);
    const double sx = std::abs(v[0]);
    cntour.cend = z0 + complex(0.0, 1.0);
    f(h, v);
    const double sy = std::abs(v[0]);
    const complex d(sx - s0, sy - s0);
    if (std::abs(d) == 0.0) {
        ifail = 1;
    } else {
        grad = -d / std::abs(d);
        ifail = 0;
    }
    sicoord.sijac = 1;
}

// Exponents of attenuation along two ray paths, negative when the media are lossy. With Im k1 =
// -0.1, r1 = 10, Im k2 = -0.5 and |zp| = 2, e1 is -1 - 1 = -2. For e2, s is the transverse wave
// number of the straight ray in k2, and u is the vertical one that goes with it in k1.
void mray12(double rho, double zz, double zp, double& e1, double& e2) {
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    const double r1 = std::sqrt(rho * rho + zz * zz);
    const double r2 = std::sqrt(rho * rho + zp * zp);
    const complex s = rho * k2 / r2;
    const complex u = std::sqrt(k1 * k1 - s * s);
    e1 = k1.imag() * r1 + k2.imag() * std::abs(zp);
    e2 = k2.imag() * r2 - zz * u.imag();
}

}  // namespace qir42
