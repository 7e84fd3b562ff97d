#pragma once
// The one update of the LU elimination, s -= l * v for complex s, l, v, written out in real
// arithmetic so that every implementation (blocked, vectorised, the plain reference) rounds
// exactly alike. The double build uses two explicit fused multiply-adds per part:
//   re = fma(li, vi, fma(-lr, vr, re)),  im = fma(-lr, vi, fma(-li, vr, im));
// the extended build (no hardware fma for long double) the plain products:
//   re = re - (lr vr - li vi),           im = im - (lr vi + li vr).

#include <cmath>
#include <cstddef>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

inline void lu_sub_product(real* s, const real* l, real vr, real vi) {
#if QIR2C_EXTENDED
    const real lr = l[0], li = l[1];
    s[0] = s[0] - (lr * vr - li * vi);
    s[1] = s[1] - (lr * vi + li * vr);
#else
    const real lr = l[0], li = l[1];
    s[0] = std::fma(li, vi, std::fma(-lr, vr, s[0]));
    s[1] = std::fma(-lr, vi, std::fma(-li, vr, s[1]));
#endif
}

// The steps among the rows of one tile column t (rows complex values, interleaved): for
// s = 0 .. rows-2 and r = s+1 .. rows-1, t[r] -= L(r, s) t[s] with L(r, s) at
// l + 2 * (r + s * ldl). Inline so that vector code compiles it with its own fma.
inline void lu_solve_tile_column(const real* l, std::size_t ldl, int rows, real* t) {
    for (int s = 0; s + 1 < rows; ++s) {
        const real vr = t[2 * s], vi = t[2 * s + 1];
        for (int r = s + 1; r < rows; ++r) lu_sub_product(t + 2 * r, l + 2 * (r + s * ldl), vr, vi);
    }
}

// s[i] -= l[i] * v for i = 0 .. count-1 (interleaved complex arrays), same rounding as
// lu_sub_product; vectorised where the processor allows.
void lu_axpy(int count, real* s, const real* l, real vr, real vi);

}  // namespace qir2c::QIR2C_BUILD
