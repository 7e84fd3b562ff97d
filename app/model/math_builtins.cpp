// The mathematics built-ins. Degree forms use the radians-per-degree factor as it has
// always been stored (0.01745329251993889, not the full-precision pi / 180), so that
// models keep printing the numbers they always printed.

#include <cmath>
#include <cstdint>
#include <limits>

#include "language/integer_arithmetic.hpp"
#include "model/model_system.hpp"

namespace kq {
namespace {

// Each built-in reads its arguments as reals, calls the standard function of the same name and
// wraps the result as a real value; abs alone answers with an integer. Degree forms multiply by
// this factor on the way in or divide by it on the way out. No domain is checked, so the NaN or
// infinity of the standard function goes back to the model as its result.
constexpr double kDegree = 0.01745329251993889;

KQValue real(double x) { return KQValue::valueWithDouble(x); }
// A missing argument reads as 0, so a call with an empty list computes the function at zero.
double arg(const ArgList& args, std::size_t i = 0) { return argumentAsReal(args, i); }

}  // namespace

// The std:: prefix is needed in all these bodies: inside the class, a plain sin would find the
// member function and hide the library one.
KQValue KQModelSystem::sin(const ArgList& a, const Prototypes&) { return real(std::sin(arg(a))); }
KQValue KQModelSystem::sind(const ArgList& a, const Prototypes&) { return real(std::sin(arg(a) * kDegree)); }
KQValue KQModelSystem::cos(const ArgList& a, const Prototypes&) { return real(std::cos(arg(a))); }
// The stored factor is a little small, so cosd(90) comes out near 4e-13 rather than the 6e-17 of
// the full factor. Tests that compare printed values depend on this.
KQValue KQModelSystem::cosd(const ArgList& a, const Prototypes&) { return real(std::cos(arg(a) * kDegree)); }
KQValue KQModelSystem::tan(const ArgList& a, const Prototypes&) { return real(std::tan(arg(a))); }
KQValue KQModelSystem::tand(const ArgList& a, const Prototypes&) { return real(std::tan(arg(a) * kDegree)); }
KQValue KQModelSystem::asin(const ArgList& a, const Prototypes&) { return real(std::asin(arg(a))); }
// Dividing by the same factor makes asind(1) about 90.00000000002. An argument outside -1 to 1
// gives NaN.
KQValue KQModelSystem::asind(const ArgList& a, const Prototypes&) {
    return real(std::asin(arg(a)) / kDegree);
}
KQValue KQModelSystem::acos(const ArgList& a, const Prototypes&) { return real(std::acos(arg(a))); }
KQValue KQModelSystem::acosd(const ArgList& a, const Prototypes&) {
    return real(std::acos(arg(a)) / kDegree);
}
KQValue KQModelSystem::atan(const ArgList& a, const Prototypes&) { return real(std::atan(arg(a))); }
KQValue KQModelSystem::atand(const ArgList& a, const Prototypes&) {
    return real(std::atan(arg(a)) / kDegree);
}
// The first argument is y and the second x. Both signs are used, so the result covers the full
// circle: (1, -1) lies in the second quadrant, at 135 degrees.
KQValue KQModelSystem::atan2(const ArgList& a, const Prototypes&) {
    return real(std::atan2(arg(a, 0), arg(a, 1)));
}
KQValue KQModelSystem::atan2d(const ArgList& a, const Prototypes&) {
    return real(std::atan2(arg(a, 0), arg(a, 1)) / kDegree);
}
KQValue KQModelSystem::sqrt(const ArgList& a, const Prototypes&) { return real(std::sqrt(arg(a))); }
KQValue KQModelSystem::exp(const ArgList& a, const Prototypes&) { return real(std::exp(arg(a))); }
// Zero gives minus infinity and a negative argument NaN; log10 behaves the same way.
KQValue KQModelSystem::log(const ArgList& a, const Prototypes&) { return real(std::log(arg(a))); }
KQValue KQModelSystem::log10(const ArgList& a, const Prototypes&) { return real(std::log10(arg(a))); }
KQValue KQModelSystem::pow(const ArgList& a, const Prototypes&) {
    return real(std::pow(arg(a, 0), arg(a, 1)));
}
KQValue KQModelSystem::fabs(const ArgList& a, const Prototypes&) { return real(std::fabs(arg(a))); }
KQValue KQModelSystem::sinh(const ArgList& a, const Prototypes&) { return real(std::sinh(arg(a))); }
KQValue KQModelSystem::cosh(const ArgList& a, const Prototypes&) { return real(std::cosh(arg(a))); }
KQValue KQModelSystem::tanh(const ArgList& a, const Prototypes&) { return real(std::tanh(arg(a))); }
KQValue KQModelSystem::asinh(const ArgList& a, const Prototypes&) { return real(std::asinh(arg(a))); }
KQValue KQModelSystem::acosh(const ArgList& a, const Prototypes&) { return real(std::acosh(arg(a))); }
KQValue KQModelSystem::atanh(const ArgList& a, const Prototypes&) { return real(std::atanh(arg(a))); }

KQValue KQModelSystem::abs(const ArgList& a, const Prototypes&) {
    // Truncated toward zero and saturated at the ends of the 64-bit range; the one value
    // whose magnitude does not fit (the lowest) gives the highest.
    const KQValue none;
    // v may refer to none, which therefore has to be declared first and live as long as v.
    const KQValue& v = a.empty() ? none : a[0];
    // Integers are read directly instead of through a double, which would lose digits above 2^53.
    // A real such as -2.7 becomes -2 here and 2 in the result.
    const std::int64_t n = v.type() == type::kReal ? saturatingTruncate(v.doubleValue()) : v.integerValue();
    // This test has to come before the negation, because negating the lowest value overflows a
    // signed integer, which is undefined in C++.
    if (n == std::numeric_limits<std::int64_t>::min()) {
        return KQValue::valueWithInt(std::numeric_limits<std::int64_t>::max());
    }
    return KQValue::valueWithInt(n < 0 ? -n : n);
}

}  // namespace kq
