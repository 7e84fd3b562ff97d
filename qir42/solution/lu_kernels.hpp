// Dense complex kernels of the blocked LU. Every matrix is column-major, given by a
// pointer to its first element, its sizes and its leading dimension.
//
// Each element is computed by one fixed sequence of operations, whatever the kernel
// path and the number of threads: the vector path does lane by lane what the plain
// path does one element at a time (separate products and sums, no fused
// multiply-add), and the work is shared out by whole elements. The factors are
// therefore the same bits on every machine and at every thread count.
#pragma once

#include <cstdint>

#include "qir42/numerics/special_functions.hpp"

namespace qir42::lu_kernels {

// C(m x n) -= A(m x k) * B(k x n). 8 m n k real flops. The depth is taken in slices
// of 128: within a slice each element's products are summed in depth order from
// zero, and the sum is subtracted from C. Shared over the thread pool by tiles of C.
void gemm_minus(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                int ldc);

// gemm_minus on the calling thread alone, B read where it stands: the same operations on
// every element, for work shared out by the caller in its own items.
void gemm_minus_here(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                     int ldc);

// A product chain, C(m x n) -= A_0 B_0, then -= A_1 B_1, and so on: count products of
// depth k, A_t (m x k) at a[t] (leading dimension lda), B_t (k x n) at b[t] with its
// columns side by side (column j at b[t] + j k). Every element takes the operations of
// count calls of gemm_minus in turn, but each tile of C takes all the products while it
// is in cache instead of coming from memory once per product: at a small depth the
// products are otherwise bound by memory, not arithmetic. The caller shares the tiles out
// in a loop of its own (the out-of-core factorisation, beside the work that makes B):
// tiles of C, each `rows` rows by `stripe` columns (the last ones shorter or narrower),
// numbered down C first, then across.
struct ChainItems {
    int rows, row_items, stripe, stripes;
    int count() const { return row_items * stripes; }
    int first_column(int item) const { return item / row_items * stripe; }
};
ChainItems chain_items(int m, int n, int k, int count);

// Tile `item` of the chain, on the calling thread.
void gemm_minus_chain_item(const ChainItems& items, int item, int m, int n, int k, int count,
                           const complex* const* a, int lda, const complex* const* b, complex* c, int ldc);

// B(m x n) := L^-1 B with L the unit lower triangle of the m x m matrix at l.
// 4 m^2 n real flops. Columns of B are shared over the pool.
void trsm_unit_lower(int m, int n, const complex* l, int ldl, complex* b, int ldb);

// C(m x n) -= x y^T, y's entries y[j * incy]: the update of a column-by-column LU, each
// element taking c - (xr yr - xi yi, xr yi + xi yr). On the calling thread.
void rank1_minus(int m, int n, const complex* x, const complex* y, int incy, complex* c, int ldc);

// x[i] *= factor for i = 0 .. m-1, each (xr fr - xi fi, xr fi + xi fr). On the calling thread.
void scale(int m, complex* x, complex factor);

// Exchanges the rows x cols block at a with the transpose of the cols x rows block at b,
// a(i, j) <-> b(j, i); the blocks must not overlap. On the calling thread.
void swap_transposed(int rows, int cols, complex* a, int lda, complex* b, int ldb);

// Row interchanges r <-> piv[r] for r = 0 .. count-1 in order, on columns [j0, j1) of
// the matrix at a; columns are shared over the pool.
void swap_rows(complex* a, int lda, const std::int32_t* piv, int count, int j0, int j1);

// Which inner loops the kernels use: the best the processor offers (the default), or
// a given one, for the tests that check every path gives the same bits and for the
// benchmarks. Returns false (and changes nothing) when the processor lacks it. Not for
// use while a factorisation runs.
enum class Path { Best, Avx2, Plain };
bool use_path(Path which);
// The path in use: "avx2" or "plain".
const char* path_name();

}  // namespace qir42::lu_kernels
