// Number constants of the KQ lexer: integers and reals with engineering-scale and length
// suffixes, and AWG wire gauges (#14), which become wire radii in metres. Integer digits
// accumulate modulo 2^64 (unsigned, so an overlong constant wraps instead of overflowing);
// the real value accumulates in double from the same digits.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "language/character_classes.hpp"
#include "language/parser.hpp"
#include "language/text_format.hpp"
#include "language/type_codes.hpp"

namespace kq {

namespace {

// AWG diameters in inches, gauge 0 to 40.
constexpr std::array<double, 41> kAwgDiameterInches{
    0.3249, 0.2893, 0.2576, 0.2294, 0.2043, 0.1819, 0.162,  0.1443, 0.1285, 0.1144, 0.1019,
    0.0907, 0.0808, 0.072,  0.0641, 0.0571, 0.0508, 0.0453, 0.0403, 0.0359, 0.032,  0.0285,
    0.0254, 0.0226, 0.0201, 0.0179, 0.0159, 0.0142, 0.0126, 0.0113, 0.01,   0.0089, 0.008,
    0.0071, 0.0063, 0.0056, 0.005,  0.0045, 0.004,  0.0035, 0.0031};

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The factor of a scale or length suffix letter, 0 when the byte is none.
double suffixFactor(unsigned char c) {
    switch (c) {
        case '"':
            return 0.0254;  // inches
        case '\'':
            return 0.3048;  // feet
        case 'n':
            return 1e-9;
        case 'p':
            return 1e-12;
        case 'u':
            return 1e-6;
        default:
            return 0.0;
    }
}

}  // namespace

tok::Code KQParser::parseNumber(bool gauge) {
    const std::size_t start = pos_;
    std::uint64_t wrapped = 0;
    double value = 0.0;
    while (isDigit(peek())) {
        const unsigned digit = peek() - '0';
        wrapped = wrapped * 10u + digit;
        value = value * 10.0 + digit;
        step();
    }
    const unsigned char c = peek();
    if (c != '.' && c != 'E' && c != 'e') {
        if (gauge) {
            if (wrapped >= kAwgDiameterInches.size()) {
                const std::string digits = source_.substr(start, std::min<std::size_t>(pos_ - start, 24));
                return lexicalError(
                    format("AWG wire gauge %s is outside the wire table (0 to 40)", digits.c_str()),
                    tok::kLexError);
            }
            tokenType_ = type::kReal;
            realValue_ = kAwgDiameterInches[wrapped] * 0.0254 * 0.5;
            return tok::kRealConstant;
        }
        return checkIntScaleSuffix(value, static_cast<std::int64_t>(wrapped));
    }
    if (gauge) return lexicalError("AWG number cannot have a decimal point", tok::kLexError);

    double x = value;
    if (peek() == '.') {
        step();
        double f = 0.0;
        double s = 1.0;
        while (isDigit(peek())) {
            f = f * 10.0 + (peek() - '0');
            s = s * 0.1;
            step();
        }
        x = x + f * s;
    }
    if (peek() != 'E' && peek() != 'e') return checkRealScaleSuffix(x);

    step();
    double sign = 1.0;
    if (peek() == '+' || peek() == '-') {
        if (peek() == '-') sign = -1.0;
        step();
    }
    if (!isDigit(peek())) return lexicalError("Missing exponent after E in real number", tok::kLexError);
    double e = 0.0;
    while (isDigit(peek())) {
        e = e * 10.0 + (peek() - '0');
        step();
    }
    // No scale suffix is taken after an exponent.
    tokenType_ = type::kReal;
    realValue_ = x * std::pow(10.0, sign * e);
    return tok::kRealConstant;
}

tok::Code KQParser::checkIntScaleSuffix(double value, std::int64_t wrapped) {
    const double factor = suffixFactor(peek());
    if (factor != 0.0) {
        step();
        tokenType_ = type::kReal;
        realValue_ = value * factor;
        return tok::kRealConstant;
    }
    tokenType_ = type::kInt;
    integerValue_ = wrapped;
    return tok::kIntConstant;
}

tok::Code KQParser::checkRealScaleSuffix(double x) {
    double factor = suffixFactor(peek());
    if (factor != 0.0) {
        step();
    } else if (peek() == 0xC2 && peek(1) == 0xB5) {  // the micro sign in UTF-8
        step();
        step();
        factor = 1e-6;
    } else {
        factor = 1.0;
    }
    tokenType_ = type::kReal;
    realValue_ = x * factor;
    return tok::kRealConstant;
}

tok::Code KQParser::parsePoundNumber() {
    step();
    while (classOf(peek()) == charclass::kBlank) step();
    if (isDigit(peek())) return parseNumber(true);
    return lexicalError("# not used for AWG wire size or #include", tok::kLexError);
}

}  // namespace kq
