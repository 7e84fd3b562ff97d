#pragma once
// The plain column-by-column LU the blocked factorisation must reproduce bit for bit:
// transpose, then per column gather, apply earlier steps with their interchanges, search
// the pivot (ties to the later row), scale by the reciprocal. Each update is the one
// lu_sub_product operation, element by element.

#include <cstdio>
#include <vector>

#include "solver/lu_arithmetic.hpp"
#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD::testing {

inline bool reference_lu(int order, complex* a, int* piv, int ndim) {
    auto at = [&](int i, int j) -> complex& { return a[i + static_cast<std::size_t>(j) * ndim]; };
    for (int j = 0; j < order; ++j)
        for (int i = j + 1; i < order; ++i) std::swap(at(i, j), at(j, i));
    std::vector<complex> s(static_cast<std::size_t>(order));
    for (int r = 0; r < order; ++r) {
        for (int i = 0; i < order; ++i) s[i] = at(i, r);
        for (int j = 0; j < r; ++j) {
            const int p = piv[j] - 1;
            const complex v = s[p];
            at(j, r) = v;
            s[p] = s[j];
            for (int i = j + 1; i < order; ++i) {
                lu_sub_product(reinterpret_cast<real*>(&s[i]), reinterpret_cast<const real*>(&at(i, j)),
                               v.real(), v.imag());
            }
        }
        real d = s[r].real() * s[r].real() + s[r].imag() * s[r].imag();
        piv[r] = r + 1;
        for (int i = r + 1; i < order; ++i) {
            const real di = s[i].real() * s[i].real() + s[i].imag() * s[i].imag();
            if (di >= d) {
                d = di;
                piv[r] = i + 1;
            }
        }
        const int p = piv[r] - 1;
        at(r, r) = s[p];
        s[p] = s[r];
        if (!(d > 0)) return false;
        if (r < order - 1) {
            const real rr = at(r, r).real() / d, ri = -at(r, r).imag() / d;
            for (int i = r + 1; i < order; ++i) {
                at(i, r) = {s[i].real() * rr - s[i].imag() * ri, s[i].real() * ri + s[i].imag() * rr};
            }
        }
    }
    return true;
}

}  // namespace qir2c::QIR2C_BUILD::testing
