// Bessel functions J0 and J1: of complex argument (power series up to |z| = 8, Hankel's
// asymptotic form beyond 8.1, a cosine blend between), of real argument (polynomial
// approximations with the break at |x| = 3), and the zeros and half-period points of J1
// that cut the real axis for the oscillating tails.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

void bessel(complex z, complex& j0, complex& j1);
double bessj0(double x);
double bessj1(double x);
// The n-th positive zero of J1 (n >= 1).
double bj1zeros(int n);
// The midpoint of zeros n-1 and n of J1 (zero 0 is 0): the ends of the J1 tail intervals.
double bj1extrema(int n);

}  // namespace qir42
