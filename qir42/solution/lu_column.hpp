// LU factorisation with partial pivoting of a complex matrix, in the column
// (left-looking) form, and the forward and back substitution that uses its factors.
//
// Factor layout (both this form and the blocked factr): the leading N x N part of A,
// transposed first so that rows are equations, holds U on and above the diagonal
// (pivots on it) and the multipliers of the unit lower L below it. ip(r) (1-based) is
// the row exchanged with row r at step r; the multipliers of column i are kept in the
// row order of step i (later exchanges are not applied to them), which is the order
// in which solve replays the exchanges.
//
// Pivot rule: the largest |.|^2 in the column, the later row on ties. A squared pivot
// below 1e-10 is reported on the listing; an exactly zero pivot stops the run.
#pragma once

#include <cstdint>

#include "qir42/numerics/special_functions.hpp"

namespace qir42 {

// Column algorithm: the reference the blocked factr is checked against. 4/3 N^3
// complex multiply-adds, one column in a work vector at a time.
void factr_columns(int n, complex* a, std::int32_t* ip, int ndim);

// Solves with the factors of factr or factr_columns; b holds the right-hand side on
// entry and the solution on return. 2 N^2 complex multiply-adds.
void solve(int n, const complex* a, const std::int32_t* ip, complex* b, int ndim);

namespace lu_detail {
// Pivot report of step r (1-based) with squared magnitude m: the routine's small-pivot
// line, and for an exactly zero pivot the singular-matrix line and a stop.
void check_pivot(const char* routine, int r, double m, bool zero);
}  // namespace lu_detail

}  // namespace qir42
