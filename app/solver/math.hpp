#pragma once
// Elementary functions of the solver. Both builds evaluate sines, cosines, logarithms,
// exponentials and square roots (real and complex) in double precision; only the
// arithmetic around them runs in the working precision. These helpers make that
// conversion explicit at every call.

#include <cmath>
#include <complex>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

// Truncated constants the solver computes with (not the exact values).
inline constexpr real kPi = 3.14159265358979;
inline constexpr real kTwoPi = 6.28318530717958;  // wave number in wavelength units
inline constexpr real kEta = 376.73;              // free-space impedance, ohms
inline constexpr real kDegToRad = 0.01745329252;
inline constexpr real kRadToDeg = 57.29577951;

inline real dsin(real x) { return std::sin(static_cast<double>(x)); }
inline real dcos(real x) { return std::cos(static_cast<double>(x)); }
inline real dtan(real x) { return std::tan(static_cast<double>(x)); }
inline real datan(real x) { return std::atan(static_cast<double>(x)); }
inline real datan2(real y, real x) { return std::atan2(static_cast<double>(y), static_cast<double>(x)); }
inline real dasin(real x) { return std::asin(static_cast<double>(x)); }
inline real dacos(real x) { return std::acos(static_cast<double>(x)); }
inline real dpow(real x, real y) { return std::pow(static_cast<double>(x), static_cast<double>(y)); }
inline real dexp(real x) { return std::exp(static_cast<double>(x)); }
inline real dlog(real x) { return std::log(static_cast<double>(x)); }
inline real dlog10(real x) { return std::log10(static_cast<double>(x)); }
inline real dsqrt(real x) { return std::sqrt(static_cast<double>(x)); }

inline std::complex<double> to_double(const complex& z) {
    return {static_cast<double>(z.real()), static_cast<double>(z.imag())};
}
inline complex from_double(const std::complex<double>& z) { return {z.real(), z.imag()}; }

inline complex cexp(const complex& z) { return from_double(std::exp(to_double(z))); }
inline complex csqrt(const complex& z) { return from_double(std::sqrt(to_double(z))); }
inline complex clog(const complex& z) { return from_double(std::log(to_double(z))); }
inline real cabs(const complex& z) { return std::abs(to_double(z)); }
inline real carg(const complex& z) { return std::arg(to_double(z)); }

}  // namespace qir2c::QIR2C_BUILD
