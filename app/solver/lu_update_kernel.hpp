#pragma once
// The trailing update of the blocked LU: C(i, q) -= L(i, j) * U(j, q), each product
// subtracted from C on its own, j ascending, rounding exactly like lu_sub_product
// (lu_arithmetic.hpp) applied element by element.
//
// The register tile is kLuTileRows complex rows by kLuTileCols columns. The caller packs L
// for one row tile as k steps of kLuTileRows interleaved pairs, twice: `packed` holds
// (-lr, -li) and `swapped` holds (li, -lr), so that with U(j, q) = (vr, vi)
//   re = fma(li, vi, fma(-lr, vr, re)),  im = fma(-lr, vi, fma(-li, vr, im))
// is two fused multiply-adds of a packed vector by a broadcast real (negation is exact).

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

inline constexpr int kLuTileRows = 8;
inline constexpr int kLuTileCols = 8;

// tile: kLuTileCols columns of kLuTileRows complex values, column c at tile + c * ldt;
// ucol[c]: U(0 .. k-1, column c), contiguous. Updates the tile in place.
void lu_tile_update(int k, const real* packed, const real* swapped, const complex* const* ucol, complex* tile,
                    int ldt);

// Which inner loops the LU uses: the best the processor offers (the default), or a given
// one, for tests that check every path gives the same bits. Returns false (and changes
// nothing) when the processor lacks it. Not for use while a factorisation runs.
enum class LuKernels { Best, Avx512, Avx2, Scalar };
bool lu_use_kernels(LuKernels which);

}  // namespace qir2c::QIR2C_BUILD
