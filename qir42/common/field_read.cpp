// Fortran-style Iw and Ew.d input editing of card fields.
#include "qir42/common/field_read.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qir42 {

namespace {

// Takes at most width characters, and a shorter field is allowed. Blanks vanish wherever they
// stand, so "1 2" reads as 12.
std::string without_blanks(std::string_view field, int width) {
    std::string s;
    const std::size_t take =
        std::min<std::size_t>(field.size(), static_cast<std::size_t>(width > 0 ? width : 0));
    for (std::size_t k = 0; k < take; ++k)
        if (field[k] != ' ') s += field[k];
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A blank field is a valid 0. On failure value is 0 as well, so only the return value tells the
// two apart.
bool read_integer_field(std::string_view field, int width, int& value) {
    const std::string s = without_blanks(field, width);
    value = 0;
    if (s.empty()) return true;
    std::size_t k = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        k = 1;
    }
    if (k == s.size()) return false;
    long long v = 0;
    for (; k < s.size(); ++k) {
        if (!is_digit(s[k])) return false;
        v = v * 10 + (s[k] - '0');
        // The limit lets 2147483648 through because its negative is a valid int; the positive one
        // is refused once the sign is known. Stopping here also keeps v from overflowing on long
        // fields.
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    value = static_cast<int>(v);
    return true;
}

bool read_real_field(std::string_view field, int width, int decimals, double& value) {
    const std::string s = without_blanks(field, width);
    value = 0.0;
    if (s.empty()) return true;
    std::size_t k = 0;
    bool neg = false;
    if (s[k] == '+' || s[k] == '-') {
        neg = s[k] == '-';
        ++k;
    }
    std::string whole, frac;
    bool point = false;
    for (; k < s.size(); ++k) {
        const char c = s[k];
        if (is_digit(c)) {
            (point ? frac : whole) += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (whole.empty() && frac.empty()) return false;
    long long exponent = 0;
    // The exponent letter is optional when a sign is there: 1.5-3 reads as 1.5E-3. Any other
    // character fails at the digit test below.
    if (k < s.size()) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
        if (c == 'E' || c == 'D' || c == 'Q') {
            ++k;
            if (k == s.size()) return false;
            c = s[k];
        }
        bool eneg = false;
        if (s[k] == '+' || s[k] == '-') {
            eneg = s[k] == '-';
            ++k;
        }
        if (k == s.size()) return false;
        for (; k < s.size(); ++k) {
            if (!is_digit(s[k])) return false;
            // Digits past the cap are still checked but no longer counted, which keeps exponent
            // below 1000000.
            if (exponent < 100000) exponent = exponent * 10 + (s[k] - '0');
        }
        if (eneg) exponent = -exponent;
    }
    // This holds also when an exponent follows. With decimals = 2, 1234 reads as 12.34, and 5 is
    // first filled to 05 and reads as 0.05.
    if (!point && decimals > 0) {
        // The last d digits are the decimals.
        if (static_cast<int>(whole.size()) < decimals)
            whole = std::string(static_cast<std::size_t>(decimals) - whole.size(), '0') + whole;
        frac = whole.substr(whole.size() - static_cast<std::size_t>(decimals));
        whole = whole.substr(0, whole.size() - static_cast<std::size_t>(decimals));
    }
    // The text is built without the sign, which is applied after the conversion, and both sides of
    // the point get at least one digit.
    const std::string text =
        (whole.empty() ? "0" : whole) + "." + (frac.empty() ? "0" : frac) + "e" + std::to_string(exponent);
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        v = exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    value = neg ? -v : v;
    return true;
}

}  // namespace qir42
