#pragma once
// Adaptive Romberg integration shared by the wire kernels and the segment H field: each
// step is tried with the three-point rule and, failing that, the five-point rule; the step
// is halved where the two do not agree (up to 65536 subintervals over the range) and
// doubled again after four accepted steps. Agreement is tested on the real and imaginary
// parts separately (relative 1e-4).

#include <algorithm>
#include <cstdio>
#include <limits>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

inline bool romberg_agrees(const complex& coarse, const complex& fine) {
    auto absr = [](real v) { return v < 0 ? -v : v; };
    const real den = std::max(absr(fine.real()), absr(fine.imag()));
    if (den < 1e-37) return true;
    const complex diff = coarse - fine;
    return absr(diff.real()) / den <= 1e-4 && absr(diff.imag()) / den <= 1e-4;
}

// Integral of f over [lower, upper]. On a step-count overflow the warning format (one
// %10.5f for the current lower end) goes to the listing and the finer estimate of that step
// is accepted. The steps advance from lower towards upper, so a reversed range (from a
// negative frequency, say) is integrated the other way round and negated, and a range with
// an end that is not a number gives a result that is not a number: neither may step for
// ever.
template <class F>
complex romberg_integral(const F& f, real lower, real upper, std::FILE* listing, const char* warning) {
    if (!(lower < upper)) {
        if (upper < lower) return -romberg_integral(f, upper, lower, listing, warning);
        if (lower == upper) return complex(0, 0);
        const real nan = std::numeric_limits<real>::quiet_NaN();
        return complex(nan, nan);
    }
    const real length = upper - lower;
    const real ep = length / 655360;
    const real zend = upper - ep;
    complex sum = 0;
    long ns = 1;
    int nt = 0;
    real z = lower;
    complex g1 = f(z);
    for (;;) {
        real dz = length / static_cast<real>(ns);
        if (z + dz > upper) {
            dz = upper - z;
            if ((dz < 0 ? -dz : dz) <= ep) break;
        }
        complex g3 = f(z + dz / 2);
        complex g5 = f(z + dz);
        complex accepted;
        int steps;
        for (;;) {
            const complex t00 = (g1 + g5) * dz / real(2);
            const complex t01 = (t00 + dz * g3) / real(2);
            const complex t10 = (real(4) * t01 - t00) / real(3);
            if (romberg_agrees(t01, t10)) {
                accepted = t10;
                steps = 2;
                break;
            }
            const complex g2 = f(z + dz / 4);
            const complex g4 = f(z + 3 * dz / 4);
            const complex t02 = (t01 + (dz / 2) * (g2 + g4)) / real(2);
            const complex t11 = (real(4) * t02 - t01) / real(3);
            const complex t20 = (real(16) * t11 - t10) / real(15);
            if (romberg_agrees(t11, t20)) {
                accepted = t20;
                steps = 1;
                break;
            }
            if (ns < 65536) {
                // Halve the step and retry its first half: the quarter and half points
                // become the new midpoint and end.
                ns *= 2;
                nt = 0;
                dz /= 2;
                g5 = g3;
                g3 = g2;
                continue;
            }
            if (listing != nullptr) std::fprintf(listing, warning, static_cast<double>(z));
            nt = 0;
            accepted = t20;
            steps = 1;
            break;
        }
        sum += accepted;
        nt += steps;
        z += dz;
        if (z >= zend) break;
        g1 = g5;
        if (nt >= 4 && ns > 1) {
            ns /= 2;
            nt = 1;
        }
    }
    return sum;
}

}  // namespace qir2c::QIR2C_BUILD
