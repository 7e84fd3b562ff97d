// Single-precision literals of qir42's thresholds and constants.
//
// Many of qir42's tolerances are single-precision values widened to double
// (1.0E-6 is 9.99999997e-7 as a double). sp(1.0e-6f) writes that intent at the use.
#pragma once

namespace qir42 {

constexpr double sp(float value) { return static_cast<double>(value); }

}  // namespace qir42
