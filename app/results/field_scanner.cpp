// Locale-free field scanner (see field_scanner.hpp).
#include "results/field_scanner.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/c_locale.hpp"

namespace kalvor {
namespace {

// Reads numbers and words out of text by walking a scanf-like pattern and the text side by side.
// scanFields drives the walk: it cuts a field for each conversion, hands numeric fields to
// scanIntegerToken or scanReal, and puts the result through store, which checks the target's type.
// The token readers report how many characters they used, with 0 meaning no number, and scanFields
// moves its text position by that amount. The first failure ends the scan with the count reached
// so far.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so word must be given in lower case or it can never match a letter.
bool startsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[i]) != word[i]) return false;
    }
    return true;
}

// Converts an unsigned decimal token ("12.5e-3", ".5", "7.") already checked by the caller.
template <typename Real>
Real convertDecimal(std::string_view token) {
    // The caller has already removed the sign, which matters because from_chars refuses a leading
    // '+'. Converting straight to Real rounds the decimal once, where going through double to
    // float could round twice.
    Real value{};
    const auto [end, error] =
        std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    if (error == std::errc{} && end == token.data() + token.size()) return value;
    // Out of range (or a form from_chars refuses): the C library gives the saturated or
    // underflowed value, in the C locale whatever the process locale is.
    const std::string copy(token);
    // The copy supplies the terminating null that the C functions need and a string_view lacks.
    // Choosing by type also applies the right range: "1e39" overflows a float but is an ordinary
    // double.
    if constexpr (std::is_same_v<Real, float>) {
        return strtof_l(copy.c_str(), nullptr, platform::c_locale());
    } else {
        return strtod_l(copy.c_str(), nullptr, platform::c_locale());
    }
}

// Writes out only on success, so a return of 0 leaves the caller's value as it was. The sign is
// held apart and applied last, for NaN and infinity too.
template <typename Real>
std::size_t scanReal(std::string_view s, Real& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::string_view rest = s.substr(i);
    if (startsWithNoCase(rest, "nan")) {
        i += 3;
        // A payload such as "nan(ind)" is consumed whole, 8 characters. If the closing parenthesis
        // is absent, only "nan" is taken and the rest stays for the next field.
        if (i < s.size() && s[i] == '(') {
            std::size_t j = i + 1;
            while (j < s.size() &&
                   (isDigit(s[j]) || (lower(s[j]) >= 'a' && lower(s[j]) <= 'z') || s[j] == '_')) {
                ++j;
            }
            if (j < s.size() && s[j] == ')') i = j + 1;
        }
        const Real nan = std::numeric_limits<Real>::quiet_NaN();
        out = negative ? -nan : nan;
        return i;
    }
    if (startsWithNoCase(rest, "inf")) {
        // The longer word is tested first; "infinity" uses 8 characters, while "infin" uses 3 and
        // leaves "in" unread.
        i += startsWithNoCase(rest, "infinity") ? 8 : 3;
        const Real inf = std::numeric_limits<Real>::infinity();
        out = negative ? -inf : inf;
        return i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so ".5" and "7." pass while "." or a
    // lone sign does not.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Looks ahead without moving i, so "1e+" yields 1 and leaves "e+" in the text.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t k = j;
        while (k < s.size() && isDigit(s[k])) ++k;
        if (k > j) i = k;  // an exponent marker without digits is not part of the number
    }
    const Real value = convertDecimal<Real>(s.substr(start, i - start));
    out = negative ? -value : value;
    return i;
}

template <typename Target>
bool store(const ScanTarget& target, Target value) {
    // Fails when the variant holds another pointer type or a null pointer, and then writes
    // nothing.
    if (auto* p = std::get_if<Target*>(&target); p != nullptr && *p != nullptr) {
        **p = value;
        return true;
    }
    return false;
}

}  // namespace

std::size_t scanRealToken(std::string_view text, double& value) { return scanReal(text, value); }
std::size_t scanRealToken(std::string_view text, float& value) { return scanReal(text, value); }

std::size_t scanIntegerToken(std::string_view s, std::int64_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t first = i;
    // Accumulate toward the negative side so that the smallest value fits; saturate.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t accumulated = 0;
    bool saturated = false;
    while (i < s.size() && isDigit(s[i])) {
        const int digit = s[i] - '0';
        if (!saturated) {
            // Tests before multiplying, since signed overflow is undefined. The division truncates
            // toward zero, which gives the exact limit: from -922337203685477580 a digit 8 still
            // fits and reaches kMin, while a digit 9 saturates.
            if (accumulated < (kMin + digit) / 10) {
                saturated = true;
            } else {
                accumulated = accumulated * 10 - digit;
            }
        }
        // Digits past saturation are still consumed, so that the rest of a long number is not
        // taken for the next field.
        ++i;
    }
    if (i == first) return 0;
    if (negative) {
        value = saturated ? kMin : accumulated;
    } else {
        // kMin has no positive counterpart, so negating it would overflow; it becomes the largest
        // value instead.
        value = (saturated || accumulated == kMin) ? std::numeric_limits<std::int64_t>::max() : -accumulated;
    }
    return i;
}

int scanFields(std::string_view text, std::string_view pattern, std::initializer_list<ScanTarget> targets) {
    std::size_t t = 0;
    std::size_t p = 0;
    int assigned = 0;
    auto next = targets.begin();
    const auto skipSpace = [&] {
        while (t < text.size() && isScanSpace(text[t])) ++t;
    };
    while (p < pattern.size()) {
        const char pc = pattern[p];
        if (isScanSpace(pc)) {
            while (p < pattern.size() && isScanSpace(pattern[p])) ++p;
            skipSpace();
            continue;
        }
        if (pc != '%' || (p + 1 < pattern.size() && pattern[p + 1] == '%')) {
            // A literal that fails after the last conversion does not lower the count, so the
            // result alone cannot show that the whole pattern matched.
            if (t >= text.size() || text[t] != pc) return assigned;
            ++t;
            p += (pc == '%') ? 2 : 1;
            continue;
        }
        ++p;
        std::size_t width = 0;
        while (p < pattern.size() && isDigit(pattern[p])) {
            // Growth stops once width reaches 100000, which prevents overflow while the remaining
            // digits are still skipped. A width of 0 means no bound.
            if (width < 100000) width = width * 10 + static_cast<std::size_t>(pattern[p] - '0');
            ++p;
        }
        bool longForm = false;
        if (p < pattern.size() && pattern[p] == 'l') {
            longForm = true;
            ++p;
        }
        // Ends the scan if the pattern breaks off after '%' or there are more conversions than
        // targets.
        if (p >= pattern.size() || next == targets.end()) return assigned;
        const char conversion = pattern[p++];
        const ScanTarget& target = *next++;
        if (conversion != 'c') skipSpace();
        std::string_view field = text.substr(t);
        // Cut after white space is skipped, so blanks do not count toward the width: "%3d" on "
        // 12345" reads 123 and leaves "45".
        if (width > 0 && field.size() > width) field = field.substr(0, width);
        std::size_t used = 0;
        bool stored = false;
        switch (conversion) {
            case 'c': {
                if (field.empty()) return assigned;
                used = 1;
                stored = store<char>(target, field[0]);
                break;
            }
            case 's': {
                while (used < field.size() && !isScanSpace(field[used])) ++used;
                if (used == 0) return assigned;
                stored = store<std::string>(target, std::string(field.substr(0, used)));
                break;
            }
            case 'd': {
                std::int64_t value = 0;
                used = scanIntegerToken(field, value);
                if (used == 0) return assigned;
                if (longForm) {
                    stored = store<std::int64_t>(target, value);
                } else {
                    constexpr std::int64_t lo = std::numeric_limits<int>::min();
                    constexpr std::int64_t hi = std::numeric_limits<int>::max();
                    // Clamps rather than wraps: 3000000000 is stored as 2147483647.
                    stored =
                        store<int>(target, static_cast<int>(value < lo ? lo : (value > hi ? hi : value)));
                }
                break;
            }
            case 'f':
            case 'e':
            case 'g': {
                if (longForm) {
                    double value = 0;
                    used = scanRealToken(field, value);
                    if (used == 0) return assigned;
                    stored = store<double>(target, value);
                } else {
                    float value = 0;
                    used = scanRealToken(field, value);
                    if (used == 0) return assigned;
                    stored = store<float>(target, value);
                }
                break;
            }
            default:
                return assigned;  // a conversion this scanner does not know
        }
        if (!stored) return assigned;  // the target does not fit the conversion
        t += used;
        ++assigned;
    }
    return assigned;
}

}  // namespace kalvor
