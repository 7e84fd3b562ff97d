// The ten-column number formatters and the card printf (see card_format.hpp).

#include "model/card_format.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/c_locale.hpp"

namespace kq {
namespace {

std::string vformat(const char* format, va_list args) {
    platform::ScopedCLocale cLocale;
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

// v in ten columns, fixed ('f') or exponent ('E') form with the given decimals. An
// exponent form that would fill all ten columns (three-digit exponents) drops mantissa
// digits until its leading blank is back.
std::string tenColumns(double v, char form, int decimals) {
    for (;;) {
        const std::string text =
            form == 'f' ? cardFormat("%10.*f", decimals, v) : cardFormat("%10.*E", decimals, v);
        if (form == 'f' || text.size() < 10 || text[0] == ' ' || decimals == 0) return text;
        --decimals;
    }
}

}  // namespace

std::string cardFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat(format, args);
    va_end(args);
    return out;
}

std::string formatCardField(double x) {
    // Zero always prints unsigned: -0.0 and dust below 1e-9 are written as 0.000000.
    const double v = std::fabs(x) < 1e-9 ? 0.0 : x;
    const double a = std::fabs(v);
    if (v >= 0) {
        if (a == 0) return tenColumns(v, 'f', 6);
        if (a < 0.001) return tenColumns(v, 'E', 2);
        if (a < 10) return tenColumns(v, 'f', 6);
        if (a < 100) return tenColumns(v, 'f', 5);
        if (a < 1000) return tenColumns(v, 'f', 4);
        if (a < 10000) return tenColumns(v, 'f', 3);
        return tenColumns(v, 'E', 3);
    }
    if (a < 0.001) return tenColumns(v, 'E', 2);
    if (a < 10) return tenColumns(v, 'f', 5);
    if (a < 100) return tenColumns(v, 'f', 4);
    if (a < 1000) return tenColumns(v, 'f', 3);
    return tenColumns(v, 'E', 2);
}

std::string formatLoadField(double x) {
    const double a = std::fabs(x);
    if (x == 0) return tenColumns(0.0, 'f', 6);  // -0.0 too: written unsigned
    if (x > 0) {
        if (a < 0.001) return tenColumns(x, 'E', 3);
        if (a < 10) return tenColumns(x, 'f', 6);
        if (a < 100) return tenColumns(x, 'f', 5);
        if (a < 1000) return tenColumns(x, 'f', 4);
        if (a < 10000) return tenColumns(x, 'f', 3);
        return tenColumns(x, 'E', 3);
    }
    if (a < 0.001) return tenColumns(x, 'E', 2);
    if (a < 10) return tenColumns(x, 'f', 5);
    if (a < 100) return tenColumns(x, 'f', 4);
    if (a < 1000) return tenColumns(x, 'f', 3);
    if (a < 10000) return tenColumns(x, 'f', 2);
    return tenColumns(x, 'E', 2);
}

}  // namespace kq
