// Complex special functions shared by the field kernels: a guarded exponential,
// cos z - 1 without cancellation, Hankel functions of orders 0 and 1 (series below
// |z| = 6, Hankel's asymptotic expansion above 6.1, a cosine blend between), and the
// short small-argument H0(2) of the junction-charge potentials.
#pragma once

#include <complex>

#include "qir42/common/array.hpp"
#include "qir42/common/sp.hpp"

namespace qir42 {

// exp(z), or exactly 0 when Re z <= -500 (lossy paths that would underflow).
complex zzexp(complex z);

// cos(z) - 1, by its Taylor polynomial near 0.
complex ccosm1(complex z);

// H0 and H1 of z (z != 0); kind 2 gives the second kind J - iY, any other the first.
void hank12(complex z, int kind, complex& h0, complex& h1);

// H0 of the second kind for small z (z != 0).
void hank2z(complex z, complex& h);

}  // namespace qir42
