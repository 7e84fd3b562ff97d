#pragma once
// LU factorisation with partial pivoting of one symmetry-mode block, and the solves.
//
// The block arrives transposed (equation r in column r) and is transposed in place first.
// The factors are those of the column-by-column (left-looking) elimination: U on and above
// the diagonal, the unit lower factor L strictly below it, and pivots[r] the 1-based row
// exchanged with row r at step r. Earlier columns of L are never permuted by later
// interchanges; the solves apply each interchange as they meet it.
//
// The factorisation is cache-blocked and parallel over columns and row tiles, but every
// element receives exactly the updates of the plain column algorithm, one at a time, in the
// same order and with the same arithmetic (complex products written out in real arithmetic
// as lu_sub_product rounds them), so the factors and pivots are bit-identical to the plain
// algorithm whatever the thread count and whichever vector path runs.

#include <cstdio>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

// Factors the order x order block (column-major, leading dimension ndim) in place and
// records its pivots. A pivot whose squared magnitude is below 1e-10 writes a "PIVOT" line
// to the listing (when one is given). Returns false, right after the "PIVOT" line, when a
// pivot is exactly zero (or not finite): the block is singular and the factors are unusable.
// Flops: about 8/3 order^3 real operations.
bool lu_factor(int order, complex* block, int* pivots, int ndim, std::FILE* listing);

// Solves the factored block for rhs (order entries) in place.
void lu_solve(int order, const complex* block, const int* pivots, complex* rhs, int ndim);

// Solves the whole structure for rhs (neq entries) in place: section reordering when it has
// both segments and patches, transform into the nop symmetry modes, one lu_solve per mode
// block, transform back. transform is nop x nop (entry (k, j) at k + j * nop).
void symmetric_solve(const complex* matrix, const int* pivots, complex* rhs, int neq, int np, int n, int mp,
                     int m, int nop, const complex* transform);

}  // namespace qir2c::QIR2C_BUILD
