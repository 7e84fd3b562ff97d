#pragma once
// Adaptive Romberg integration of nine complex values along a source segment, used for the
// ground correction over a Sommerfeld ground. Convergence is judged on the constant part
// alone (the first three values), against an absolute floor the caller derives from the
// field already there, so that a correction negligible beside it is not refined further.

#include <algorithm>
#include <array>
#include <cstdio>

#include "solver/math.hpp"
#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD {

// x, y, z of the constant, sine and cosine parts.
using NineFields = std::array<complex, 9>;

namespace rom2_detail {

// Magnitude of the constant part (the first three values).
inline real constant_part_norm(const NineFields& v) {
    return dsqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2]));
}

inline bool converged(const NineFields& coarse, const NineFields& fine, real dmin) {
    const real m1 = constant_part_norm(coarse), m2 = constant_part_norm(fine);
    const real den = std::max(m2, dmin);
    return den < real(1e-37) || std::abs(m1 - m2) / den <= real(1e-4);
}

}  // namespace rom2_detail

// Integral over t from a to b of f(t), to a relative accuracy of 1e-4 on the constant part
// with the absolute floor dmin. The subintervals are capped at the first power of two not
// below element_count (segments plus patches); there a warning goes to the listing and the
// last estimate is taken. b <= a writes an error to the listing and stops the run (-1).
template <class F>
NineFields rom2(real a, real b, real dmin, int element_count, std::FILE* listing, F&& f) {
    if (b - a <= 0) {
        if (listing != nullptr) std::fprintf(listing, "\n  ERROR - B LESS THAN A IN ROM2");
        throw RunUnwind{-1};
    }
    const int n_limit = std::max(element_count, 1);
    const real ep = (b - a) / (real(10000) * n_limit);
    const real zend = b - ep;
    NineFields sum{};
    int ns = 1;
    int nt = 0;
    real z = a;
    NineFields g1 = f(a);
    for (;;) {
        real dz = (b - a) / ns;
        if (z + dz > b) {
            dz = b - z;
            if (dz <= ep) return sum;
        }
        NineFields g3 = f(z + dz / 2);
        NineFields g5 = f(z + dz);
        NineFields accepted;
        for (;;) {
            NineFields t00, t01, t10;
            for (int i = 0; i < 9; ++i) {
                t00[i] = (g1[i] + g5[i]) * dz / real(2);
                t01[i] = (t00[i] + dz * g3[i]) / real(2);
                t10[i] = (real(4) * t01[i] - t00[i]) / real(3);
            }
            if (rom2_detail::converged(t01, t10, dmin)) {
                accepted = t10;
                nt += 2;
                break;
            }
            const NineFields g2 = f(z + dz / 4);
            const NineFields g4 = f(z + real(3) * dz / 4);
            NineFields t02, t11, t20;
            for (int i = 0; i < 9; ++i) {
                t02[i] = (t01[i] + (dz / real(2)) * (g2[i] + g4[i])) / real(2);
                t11[i] = (real(4) * t02[i] - t01[i]) / real(3);
                t20[i] = (real(16) * t11[i] - t10[i]) / real(15);
            }
            if (rom2_detail::converged(t11, t20, dmin)) {
                accepted = t20;
                nt += 1;
                break;
            }
            if (ns >= n_limit) {
                if (listing != nullptr)
                    std::fprintf(listing, "\n  ROM2 -- STEP SIZE LIMITED AT Z = %12.5E",
                                 static_cast<double>(z));
                accepted = t20;
                nt = 1;
                break;
            }
            // Halve the step; its midpoint and end are known already.
            nt = 0;
            ns *= 2;
            dz /= 2;
            g5 = g3;
            g3 = g2;
        }
        for (int i = 0; i < 9; ++i) sum[i] += accepted[i];
        z += dz;
        if (z > zend) return sum;
        g1 = g5;
        if (nt >= 4 && ns > 1) {
            ns /= 2;
            nt = 1;
        }
    }
}

}  // namespace qir2c::QIR2C_BUILD
