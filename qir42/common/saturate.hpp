// Turning card reals into qir42's 32-bit integers.
//
// A card real rounded or truncated to an integer saturates at the 32-bit bounds (NaN
// reads as 0), so a huge field becomes a huge but representable count that the
// callers' checks refuse, never undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>

namespace qir42 {

// Truncation toward zero, as Fortran's INT, saturated to 32 bits.
inline int int_saturated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

// A 64-bit count narrowed to 32 bits, saturated.
inline int int_saturated(std::int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

}  // namespace qir42
