#pragma once
// Integer arithmetic of KQ without undefined behaviour: sums, differences and products of
// 64-bit ints wrap modulo 2^64 (done in unsigned arithmetic), and a real converted to an int
// truncates toward zero and saturates at the ends of the int range (NaN gives 0).

#include <cmath>
#include <cstdint>
#include <limits>

namespace kq {

inline std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

inline std::int64_t wrapSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

inline std::int64_t wrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

inline std::int64_t wrapNeg(std::int64_t a) { return wrapSub(0, a); }

// Quotient and remainder truncated toward zero; the one pair that does not fit
// (INT64_MIN by -1) gives INT64_MIN and 0. The divisor must not be 0.
inline std::int64_t truncatingDivide(std::int64_t a, std::int64_t d) {
    if (d == -1) return wrapNeg(a);
    return a / d;
}

inline std::int64_t truncatingRemainder(std::int64_t a, std::int64_t d) {
    if (d == -1) return 0;
    return a % d;
}

inline std::int64_t saturatingTruncate(double x) {
    if (std::isnan(x)) return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    if (x >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (x <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

}  // namespace kq
