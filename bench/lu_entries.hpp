#pragma once
// The LU factorisations the benchmarks time: ours in both precision builds, and LAPACK's
// zgetrf of OpenBLAS as the anchor where it is linked.
#include <complex>
#include <cstdio>

namespace qir2c::dbl {
bool lu_factor(int order, std::complex<double>* block, int* pivots, int ndim, std::FILE* listing);
}
namespace qir2c::ext {
bool lu_factor(int order, std::complex<long double>* block, int* pivots, int ndim, std::FILE* listing);
}

#if KALVOR_HAVE_OPENBLAS
extern "C" {
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv, int* info);
void openblas_set_num_threads(int threads);
}
#endif
