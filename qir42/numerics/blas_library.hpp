// The level-1 BLAS routines of the complex QR, from OpenBLAS loaded on first use.
//
// Loaded with the program, OpenBLAS would start a helper thread per core that spins at
// start-up beside the run's own threads; only the GN2 ground's fit uses it, on short
// vectors, so it is loaded when that fit first needs it, told beforehand to start no
// helper threads. The routines are the library's own: the same results as if linked.
#pragma once

#include <cblas.h>

namespace qir42 {

struct blas_routines {
    decltype(&cblas_dznrm2) dznrm2;
    decltype(&cblas_zdotc_sub) zdotc_sub;
    decltype(&cblas_zaxpy) zaxpy;
    decltype(&cblas_zscal) zscal;
    decltype(&cblas_zcopy) zcopy;
};

// The routines, the library loaded on the first call (thread-safe); a library that cannot
// be loaded stops the run with a message saying so.
const blas_routines& blas();

}  // namespace qir42
