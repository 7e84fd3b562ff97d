// In-core LU of the interaction matrix by panels: the factr of the solution routines.
// Same input, output, pivot rule and messages as factr_columns (lu_column.hpp), so
// either can stand for the other; this one moves most of the work into matrix
// products.
#pragma once

#include <cstdint>

#include "qir42/solution/special_functions.hpp"

namespace qir42 {

// Transposes the leading N x N part of A (leading dimension ndim) and factors it in
// place; ip receives the N-entry interchange sequence (1-based).
void factr(int n, cplx* a, std::int32_t* ip, int ndim);

}  // namespace qir42
