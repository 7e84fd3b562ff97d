// Adaptive Romberg quadrature of up to nine complex integrands over a real interval.
// Each step of the current length is tried at the trapezoid/Simpson stage, then at the
// second Romberg stage; a step that converges neither way is halved, and after a run
// of easy steps the length doubles again. Only the first three components steer
// the step (their Euclidean norm).
#pragma once

#include <array>
#include <cmath>
#include <complex>

#include "qir42/common/sp.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {

constexpr int kRombgMaxComponents = 9;
using RombgValues = std::array<complex, kRombgMaxComponents>;

namespace rombg_detail {

// Relative change between a coarse estimate p and a finer q over components 1..3.
inline bool converged(const RombgValues& p, const RombgValues& q, int n, double dmin, double rx) {
    double pn = 0.0, qn = 0.0;
    for (int i = 0; i < std::min(n, 3); ++i) {
        pn += std::norm(p[i]);
        qn += std::norm(q[i]);
    }
    pn = std::sqrt(pn);
    qn = std::sqrt(qn);
    const double den = std::max(dmin, qn);
    const double change = den < sp(1e-37f) ? 0.0 : std::abs((pn - qn) / den);
    return change <= rx;
}

void report_step_limit(double z, int n, const RombgValues* g);
[[noreturn]] void report_reversed_limits();

}  // namespace rombg_detail

// Integrates integrand(z, values) (n complex values at the real point z) from a to b
// into sum[0..n). a = b gives zero sums; b < a stops the run.
template <class Integrand>
void rombg(double a, double b, int n, Integrand&& integrand, complex* sum, double dmin, double rx) {
    using rombg_detail::converged;
    if (b < a) rombg_detail::report_reversed_limits();
    for (int i = 0; i < n; ++i) sum[i] = 0.0;
    if (a == b) return;

    constexpr int kMaxSteps = 65536;
    const double span = b - a;
    const double resolution = span / 6.5536e8;
    double z = a;
    int ns = 1;
    int nt = 0;
    // g[0..4]: integrand at z, z + dz/4, z + dz/2, z + 3dz/4, z + dz.
    RombgValues g[5]{};
    integrand(z, g[0].data());
    for (;;) {
        double dz = span / ns;
        if (z + dz > b) {
            dz = b - z;
            if (dz <= resolution) return;
        }
        integrand(z + dz * 0.5, g[2].data());
        integrand(z + dz, g[4].data());
        for (;;) {
            RombgValues t00, t01, t10;
            for (int i = 0; i < n; ++i) {
                t00[i] = (g[0][i] + g[4][i]) * (dz * 0.5);
                t01[i] = (t00[i] + dz * g[2][i]) * 0.5;
                t10[i] = (4.0 * t01[i] - t00[i]) / 3.0;
            }
            if (converged(t01, t10, n, dmin, rx)) {
                for (int i = 0; i < n; ++i) sum[i] += t10[i];
                nt += 2;
                break;
            }
            integrand(z + dz * 0.25, g[1].data());
            integrand(z + dz * 0.75, g[3].data());
            RombgValues t11, t20;
            for (int i = 0; i < n; ++i) {
                const complex t02 = (t01[i] + (dz * 0.5) * (g[1][i] + g[3][i])) * 0.5;
                t11[i] = (4.0 * t02 - t01[i]) / 3.0;
                t20[i] = (16.0 * t11[i] - t10[i]) / 15.0;
            }
            if (converged(t11, t20, n, dmin, rx)) {
                for (int i = 0; i < n; ++i) sum[i] += t20[i];
                nt += 1;
                break;
            }
            if (ns >= kMaxSteps) {
                rombg_detail::report_step_limit(z, n, g);
                for (int i = 0; i < n; ++i) sum[i] += t20[i];
                nt = 1;
                break;
            }
            // Halve the step; its midpoint and quarter point become the new end and
            // midpoint, so the first stage needs no new evaluation. Halving dz itself
            // (not span/ns) keeps the points right when the step was cut at b.
            ns *= 2;
            nt = 0;
            dz *= 0.5;
            g[4] = g[2];
            g[2] = g[1];
        }
        z += dz;
        if (z > b - resolution) return;
        g[0] = g[4];
        if (nt >= 4 && ns > 1) {
            ns /= 2;
            nt = 1;
        }
    }
}

}  // namespace qir42
