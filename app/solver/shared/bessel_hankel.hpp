#pragma once
// Bessel function J0 and Hankel function H0 of the first kind, both of order 0 and of a
// complex argument, with their derivatives, as the Sommerfeld integrands need them.
// Each is a power series for small and a two-term asymptotic expansion for large
// arguments, blended by a raised cosine over a short band of |w| where both are used so
// that the integrands stay smooth. Accuracy: a few 1e-7 from the series; from the two-term
// asymptotic forms about 1e-4 at the inner edge of their range (|w| = 6 for J0, 4 for H0)
// and better farther out, which is what the grid tables need. The asymptotic forms are
// meant for the sectors the Sommerfeld contours use them in: the right half-plane for J0,
// arg w from about -0.5 to pi for H0 (near the negative real axis the J0 form is wrong).
// Double precision in both solver builds.
//
// The series tables (coefficients and term counts per |w|^2) are built once per process
// into immutable storage, so every function here is safe to call from any thread.

#include <complex>

namespace qir2c {

struct FunctionWithDerivative {
    std::complex<double> value;
    std::complex<double> derivative;
};

// J0(w) and J0'(w): series for |w|^2 <= 36, asymptotic above 37.21, blended in between.
FunctionWithDerivative bessel_j0(std::complex<double> w);

// H0(1)(w) and its derivative: series for |w|^2 <= 16, asymptotic above 16.81, blended in
// between. Throws SommerfeldFailure(kHankelZeroArgumentStatus) for w = 0.
FunctionWithDerivative hankel(std::complex<double> w);

// The two forms behind each function, for checking that they agree where they meet. The
// series forms take their term count from |w|^2 (capped at the count for |w|^2 = 100).
FunctionWithDerivative bessel_j0_series(std::complex<double> w);
FunctionWithDerivative bessel_j0_asymptotic(std::complex<double> w);
FunctionWithDerivative hankel_series(std::complex<double> w);  // w != 0
FunctionWithDerivative hankel_asymptotic(std::complex<double> w);

}  // namespace qir2c
