#pragma once
// Working precision of one solver build. Every source of app/solver/ is compiled twice:
// with QIR2C_EXTENDED=0 into namespace qir2c::dbl (real = double) and with
// QIR2C_EXTENDED=1 into namespace qir2c::ext (real = long double). Code opens
// `namespace qir2c::QIR2C_BUILD { ... }` and uses `real` and `complex`.
// Transcendental functions and square roots are evaluated in double in both builds:
// call them through the helpers of solver/math.hpp, never std:: on a `real` directly.

#include <complex>

#ifndef QIR2C_EXTENDED
#error "QIR2C_EXTENDED must be defined (0 or 1) by the build"
#endif

#if QIR2C_EXTENDED
#define QIR2C_BUILD ext
#else
#define QIR2C_BUILD dbl
#endif

namespace qir2c::QIR2C_BUILD {
#if QIR2C_EXTENDED
using real = long double;
#else
using real = double;
#endif
using complex = std::complex<real>;
}  // namespace qir2c::QIR2C_BUILD
