#pragma once
// The trailing update of the blocked LU: C(i, q) -= L(i, j) * U(j, q), each product
// subtracted from C on its own, j ascending, rounding exactly like lu_sub_product
// (lu_arithmetic.hpp) applied element by element.
//
// Each kernel set has its own register tile and its own packing of L, chosen with the set
// (lu_use_kernels): the caller asks for the shape, packs L one row tile at a time through
// lu_pack_tile and hands the packed tile to lu_tile_update. The sets:
//   AVX-512 and scalar: 8 rows x 8 columns, interleaved complex; a row tile is k steps of
//     8 pairs (-lr, -li), then k steps of 8 pairs (li, -lr), so that with U(j, q) = (vr, vi)
//       re = fma(li, vi, fma(-lr, vr, re)),  im = fma(-lr, vi, fma(-li, vr, im))
//     is two fused multiply-adds of a packed vector by a broadcast real (negation is exact).
//   AVX2: 4 rows x 6 columns with real and imaginary parts in separate vectors; a row tile
//     is k steps of (lr of rows 0 2 1 3, li of rows 0 2 1 3), the order in which unpacking
//     two vectors of interleaved pairs leaves the parts.
//   Extended build: 8 rows x 8 columns, k steps of 8 pairs (-lr, -li).

#include <cstddef>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

struct LuTileShape {
    int rows;            // complex rows of the register tile
    int cols;            // columns of the register tile
    int reals_per_step;  // reals of one packed row tile per step
};

// The register tile of the kernels in use.
LuTileShape lu_tile_shape();

// Packs steps j_begin .. j_end-1 of the k steps of L of one row tile: L(r, j) at
// l + 2 * (r + j * ldl) for rows r < rows (the rows past the end of L are packed as zeros).
// packed holds the whole tile, k * lu_tile_shape().reals_per_step reals.
void lu_pack_tile(int k, int j_begin, int j_end, const real* l, std::size_t ldl, int rows, real* packed);

// Updates the first cols (<= the shape's columns) columns of one full-height tile in place:
// tile column c at tile + c * ldt. ucol[c], for every column of the shape: U(0 .. k-1,
// column c), contiguous; the entries from cols on point at k zeros.
void lu_tile_update(int k, const real* packed, const complex* const* ucol, int cols, complex* tile, int ldt);

// lu_tile_update, then the steps among the tile's own rows (the block of U12 on L's
// diagonal): for s = 0, 1, .. and every row r > s of the tile, C(r, c) -= L(r, s) C(s, c),
// with L(r, s) at l + 2 * (r + s * ldl).
void lu_tile_update_solve(int k, const real* packed, const real* l, std::size_t ldl,
                          const complex* const* ucol, int cols, complex* tile, int ldt);

// Which inner loops the LU uses: the best the processor offers (the default), or a given
// one, for tests that check every path gives the same bits. Returns false (and changes
// nothing) when the processor lacks it. Not for use while a factorisation runs.
enum class LuKernels { Best, Avx512, Avx2, Scalar };
bool lu_use_kernels(LuKernels which);

}  // namespace qir2c::QIR2C_BUILD
