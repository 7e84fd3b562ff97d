#pragma once
// The trailing update of the blocked LU: C(i, q) -= L(i, j) * U(j, q), each product
// subtracted from C on its own, j ascending, with the complex product written out as
//   re = lr * vr + li * (-vi),  im = li * vr + lr * vi
// which rounds exactly like  c - (l.re v.re - l.im v.im)  and  c - (l.re v.im + l.im v.re)
// (negation is exact and sums and products commute in IEEE arithmetic).
//
// The register tile is kLuTileRows complex rows by kLuTileCols columns. The caller packs L
// for one row tile as k steps of kLuTileRows interleaved (re, im) values, and a second copy
// with re and im exchanged in every pair, so the kernel needs no shuffles.

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

inline constexpr int kLuTileRows = 8;
inline constexpr int kLuTileCols = 4;

// tile: kLuTileCols columns of kLuTileRows complex values, column c at tile + c * ldt;
// ucol[c]: U(0 .. k-1, column c), contiguous. Updates the tile in place.
void lu_tile_update(int k, const real* packed, const real* swapped, const complex* const* ucol, complex* tile,
                    int ldt);

}  // namespace qir2c::QIR2C_BUILD
