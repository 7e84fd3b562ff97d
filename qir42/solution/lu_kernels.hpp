// Dense complex kernels of the blocked LU. Every matrix is column-major, given by a
// pointer to its first element, its sizes and its leading dimension.
#pragma once

#include <cstdint>

#include "qir42/numerics/special_functions.hpp"

namespace qir42::lu_kernels {

// C(m x n) -= A(m x k) * B(k x n). 8 m n k real flops. Packs A and B into split
// real/imaginary panels and runs a register-blocked micro-kernel; columns of C are
// shared out over threads in stripes, and every element is summed in the same order
// whatever the number of threads.
void gemm_minus(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                int ldc);

// B(m x n) := L^-1 B with L the unit lower triangle of the m x m matrix at l.
// 4 m^2 n real flops.
void trsm_unit_lower(int m, int n, const complex* l, int ldl, complex* b, int ldb);

}  // namespace qir42::lu_kernels
