// In-core LU of the interaction matrix by panels: the factr of the solution routines.
// Same input, output, pivot rule and messages as factr_columns (lu_column.hpp), so
// either can stand for the other; this one moves most of the work into matrix
// products.
#pragma once

#include <cstdint>
#include <functional>

#include "qir42/numerics/special_functions.hpp"

namespace qir42 {

// Transposes the leading N x N part of A (leading dimension ndim) and factors it in
// place; ip receives the N-entry interchange sequence (1-based).
void factr(int n, complex* a, std::int32_t* ip, int ndim);

namespace lu_detail {
// The m x n matrix (m >= n) cut into panels of `width` columns, the last narrower.
struct Panels {
    int rows, cols, width;
    int first_step;  // pivots are reported as `routine` step first_step + c + 1
    const char* routine;
};

// Right-looking LU of the matrix at a (leading dimension lda) by its panels, each
// factored by inner panels of 64 and 16 columns the same way, the innermost column by
// column, then its interchanges, triangular solve and product applied to the columns
// right of it (interchanges not applied left of a panel); piv[c] (0-based, relative to
// the matrix's first row) is the row exchanged with row c. Every element takes those
// operations in that order whatever the threads: the next panel is factored beside the
// rest of the update, over the pool. finished(j) is called, on the thread that drives
// the factorisation, for each panel j (its first column) as soon as nothing later reads
// or writes it.
void factor_by_panels(const Panels& shape, complex* a, int lda, std::int32_t* piv,
                      const std::function<void(int)>& finished);
}  // namespace lu_detail

}  // namespace qir42
