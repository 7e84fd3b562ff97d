// Householder QR decomposition of a complex n x p matrix without column pivoting, and its
// use for least squares, with the argument meaning of the classic LINPACK pair on double
// complex data (column-major, leading dimension ldx). Level-1 BLAS does the vector work.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// job 0 only (no pivoting): jpvt and work are not used and may be null.
void cqrdc(complex* x, int ldx, int n, int p, complex* qraux, int* jpvt, complex* work, int job);

// job abcde (decimal digits): a Q y, b Q^H y, c the coefficients b, d the residual,
// e the fitted values (not provided: e must be 0); Q^H y is formed whenever job != 0.
// info = j when the diagonal element j of R is zero (no coefficients then).
void cqrsl(complex* x, int ldx, int n, int k, const complex* qraux, const complex* y, complex* qy,
           complex* qty, complex* b, complex* rsd, complex* xb, int job, int& info);

}  // namespace qir42
