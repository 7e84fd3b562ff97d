// The edit-format writer: format parsing, format control and the numeric fields.
#include "qir42/common/edit_format.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "qir42/common/stop_request.hpp"

namespace qir42 {

namespace {

// One edit descriptor, or a parenthesised group of them.
struct item {
    // A skip with count 0 does nothing when written; sign and blank control and characters that
    // are no descriptor are parsed into one.
    enum class kind { literal, skip, slash, colon, dollar, scale, tab, data, group };
    kind type = kind::literal;
    std::string text;   // literal
    int count = 1;      // repeat of data, slash and group; blanks of skip; column of tab; k of kP
    char letter = 0;    // data: I F E D G A L
    int width = -1;     // -1: none given
    int decimals = -1;  // d or m
    int exponent = 0;   // e of Ew.dEe
    std::vector<item> children;
};

// Recursive descent over one format: list() calls one() for each descriptor, and one() calls
// list() again at a parenthesis. No errors are reported; an unclosed group or literal ends with
// the text. Each call of one() moves pos_ forward, which is what makes list() end.
class parser {
  public:
    explicit parser(std::string_view s) : s_(s) {}

    std::vector<item> parse() {
        skip_blanks();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            return list();
        }
        return list();  // a format given without its outer parentheses
    }

  private:
    void skip_blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool digit() const { return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) != 0; }
    // Gives 0 when no digit stands here. Blanks between digits are passed over, so "1 2X" counts
    // as 12X, and the value is held at 100000000 so that it fits an int however many digits
    // follow.
    int number() {
        long long v = 0;
        while (digit()) {
            v = v * 10 + (s_[pos_] - '0');
            if (v > 100000000) v = 100000000;
            ++pos_;
            skip_blanks();
        }
        return static_cast<int>(v);
    }
    char upper() const {
        return pos_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])))
                                : '\0';
    }

    std::vector<item> list() {
        std::vector<item> items;
        while (true) {
            skip_blanks();
            // The test is >= and not ==: when the format ends in a bare sign or count, one() steps
            // past the missing letter and pos_ stands one beyond the end.
            if (pos_ >= s_.size()) return items;
            const char c = s_[pos_];
            if (c == ')') {
                ++pos_;
                return items;
            }
            // Commas are skipped rather than required. 1P2E12.4 yields a scale item with 1, then a
            // data item with count 2, width 12 and 4 decimals.
            if (c == ',') {
                ++pos_;
                continue;
            }
            items.push_back(one());
        }
    }

    // Called with pos_ on the opening quote. Only the same quote closes the text, so the other
    // kind may stand inside it undoubled.
    item literal(char quote) {
        item it;
        it.type = item::kind::literal;
        ++pos_;
        while (pos_ < s_.size()) {
            if (s_[pos_] == quote) {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == quote) {
                    it.text += quote;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            it.text += s_[pos_++];
        }
        return it;
    }

    // Called with pos_ on a nonblank character. A sign has a meaning for P alone; before other
    // descriptors it is dropped.
    item one() {
        const char c = s_[pos_];
        if (c == '\'' || c == '"') return literal(c);
        item it;
        bool negative = false;
        if (c == '-' || c == '+') {
            negative = c == '-';
            ++pos_;
            skip_blanks();
        }
        // A missing count means 1 for repeats but 0 for P, so whether one was given must be
        // remembered.
        const bool counted = digit();
        const int n = counted ? number() : 1;
        const char d = upper();
        if (d == '(') {
            ++pos_;
            it.type = item::kind::group;
            it.count = n;
            it.children = list();
            return it;
        }
        if (d == '\'' || d == '"') {  // a count before a literal repeats it
            item lit = literal(s_[pos_]);
            item g;
            g.type = item::kind::group;
            g.count = n;
            g.children.push_back(std::move(lit));
            return g;
        }
        ++pos_;
        switch (d) {
            case 'X':
                it.type = item::kind::skip;
                it.count = n;
                return it;
            case '/':
                it.type = item::kind::slash;
                it.count = n;
                return it;
            case ':':
                it.type = item::kind::colon;
                return it;
            case '$':
            case '\\':
                it.type = item::kind::dollar;
                return it;
            case 'P':
                it.type = item::kind::scale;
                it.count = negative ? -n : (counted ? n : 0);
                return it;
            case 'H': {
                it.type = item::kind::literal;
                // Exactly n characters are taken as they are, quotes, commas and parentheses
                // included: 3Ha)b gives the text a)b. Near the end of the format the text is cut
                // to what is left.
                const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), s_.size() - pos_);
                it.text = std::string(s_.substr(pos_, take));
                pos_ += take;
                return it;
            }
            case 'T': {
                skip_blanks();
                const char t = upper();
                if (t == 'R' || t == 'L') {
                    ++pos_;
                    skip_blanks();
                    it.type = item::kind::skip;
                    it.count = t == 'R' ? number() : 0;
                    return it;
                }
                it.type = item::kind::tab;
                it.count = number();
                return it;
            }
            case 'S':  // sign control: SP, SS, S
            case 'B':  // blank control: BN, BZ
                if (upper() == 'P' || upper() == 'S' || upper() == 'N' || upper() == 'Z') ++pos_;
                it.type = item::kind::skip;
                it.count = 0;
                return it;
            case 'I':
            case 'F':
            case 'E':
            case 'D':
            case 'G':
            case 'A':
            case 'L':
                break;
            default:
                // Not a descriptor: skip the character.
                it.type = item::kind::skip;
                it.count = 0;
                return it;
        }
        it.type = item::kind::data;
        it.letter = d;
        it.count = n;
        if (d == 'E' && (upper() == 'S' || upper() == 'N')) ++pos_;
        skip_blanks();
        if (digit()) it.width = number();
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            skip_blanks();
            it.decimals = number();
        }
        // E12.4E3 has a three-digit exponent. An E without digits behind it begins the next
        // descriptor, as in E12.4ES10.3, so pos_ goes back to it.
        if ((d == 'E' || d == 'G' || d == 'D') && upper() == 'E') {
            const std::size_t save = pos_;
            ++pos_;
            skip_blanks();
            if (digit()) {
                it.exponent = number();
            } else {
                pos_ = save;
            }
        }
        return it;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

std::string stars(int width) { return std::string(static_cast<std::size_t>(width > 0 ? width : 0), '*'); }

// A negative width means no field: the text is returned as it is. Text longer than the field is
// replaced by asterisks instead of being cut, so "1234" in width 3 gives "***".
std::string right(const std::string& s, int width) {
    if (width < 0) return s;
    if (static_cast<int>(s.size()) > width) return stars(width);
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// NaN and infinities in a field of the given width.
std::string non_finite(double v, int width) {
    if (std::isnan(v)) return width >= 3 ? right("NaN", width) : stars(width);
    const bool neg = v < 0;
    if (width >= (neg ? 9 : 8)) return right(neg ? "-Infinity" : "Infinity", width);
    if (width >= (neg ? 4 : 3)) return right(neg ? "-Inf" : "Inf", width);
    return stars(width);
}

// The significant decimal digits of |v| rounded to n digits and the decimal exponent x
// with |v| = 0.d1d2...dn * 10**x (v nonzero, finite).
void significant_digits(double v, int n, std::string& digits, int& x) {
    // Scientific notation with n - 1 decimals has n digits, one before the point. Moving the point
    // in front of that digit raises the exponent by one: 1234.0 with n = 3 prints as 1.23e+03 and
    // gives "123" and x = 4. A carry from rounding is already included: 9.996 becomes 1.00e+01,
    // hence "100" and x = 2.
    char buf[512];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, n > 1 ? n - 1 : 0);
    const std::string s(buf, r.ptr);
    const std::size_t e = s.find('e');
    digits.clear();
    for (std::size_t k = 0; k < e; ++k)
        if (s[k] != '.') digits += s[k];
    x = std::atoi(s.c_str() + e + 1) + 1;
    if (n <= 0) digits.clear();
}

}  // namespace

// With min_digits 0 a zero value leaves the field blank; the default -1 sets no minimum. A width
// of 0 or less returns the text unpadded.
std::string edit_integer(long long value, int width, int min_digits) {
    const bool neg = value < 0;
    // Negating in unsigned arithmetic also handles the smallest long long, whose magnitude does
    // not fit the signed type.
    const unsigned long long mag =
        neg ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(mag);
    if (min_digits == 0 && value == 0) digits.clear();
    if (min_digits > 0 && static_cast<int>(digits.size()) < min_digits)
        digits = std::string(static_cast<std::size_t>(min_digits) - digits.size(), '0') + digits;
    // The sign comes after the zeros are added, so they stand between it and the digits: -7 with
    // width 5 and min_digits 3 gives " -007".
    if (neg) digits = "-" + digits;
    if (width <= 0) return digits;
    return right(digits, width);
}

std::string edit_fixed(double value, int width, int decimals, int scale) {
    if (!std::isfinite(value)) return non_finite(value, width);
    if (decimals < 0) decimals = 0;
    const double v = scale != 0 ? value * std::pow(10.0, scale) : value;
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
    // to_chars writes no point when the precision is 0, but an F field has one: 12 is written
    // "12.".
    if (decimals == 0) s += '.';
    const bool neg = !s.empty() && s[0] == '-';
    if (width > 0 && static_cast<int>(s.size()) > width) {
        // The optional zero before the point goes first.
        const std::size_t zero = neg ? 1 : 0;
        if (s.size() > zero + 1 && s[zero] == '0' && s[zero + 1] == '.') s.erase(zero, 1);
    }
    return right(s, width);
}

std::string edit_exponent(double value, int width, int decimals, int exponent_digits, int scale,
                          char letter) {
    if (!std::isfinite(value)) return non_finite(value, width);
    if (decimals < 0) decimals = 0;
    const bool neg = std::signbit(value);
    // k <= 0: 0.(-k zeros)(d+k digits); k > 0: k digits, point, d-k+1 digits.
    const int k = scale;
    // This range keeps n at 1 or more and, for k > 0, at k or more, so that digits.substr(k) below
    // cannot start past the end.
    if (k <= -decimals || k > decimals + 1) return stars(width);
    const int n = k > 0 ? decimals + 1 : decimals + k;
    std::string digits;
    int x = 0;
    if (value == 0.0) {
        digits = std::string(static_cast<std::size_t>(n), '0');
        x = k;  // prints exponent 0
    } else {
        significant_digits(value, n, digits, x);
    }
    // Each digit placed before the point lowers the exponent by one, each zero put after the point
    // raises it. 1234.0 with 3 decimals gives 0.123E+04 for k = 0, 1.234E+03 for k = 1 and
    // 0.012E+05 for k = -1.
    const int shown_exponent = value == 0.0 ? 0 : x - k;
    std::string mantissa;
    if (k > 0) {
        mantissa =
            digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
    } else {
        mantissa = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
    }
    const int mag = std::abs(shown_exponent);
    std::string exp;
    const char sign = shown_exponent < 0 ? '-' : '+';
    if (exponent_digits > 0) {
        std::string e = std::to_string(mag);
        if (static_cast<int>(e.size()) > exponent_digits) return stars(width);
        exp = std::string(1, letter) + sign +
              std::string(static_cast<std::size_t>(exponent_digits) - e.size(), '0') + e;
    } else if (mag <= 99) {
        exp = std::string(1, letter) + sign + (mag < 10 ? "0" : "") + std::to_string(mag);
    } else if (mag <= 999) {
        exp = std::string(1, sign) + std::to_string(mag);
    } else {
        return stars(width);
    }
    std::string s = (neg ? "-" : "") + mantissa + exp;
    // Only for k <= 0 does the mantissa begin with a 0 that can go: -0.123E+04 needs 10 columns,
    // -.123E+04 only 9.
    if (width > 0 && static_cast<int>(s.size()) > width && k <= 0) s.erase(neg ? 1 : 0, 1);  // drop the 0
    return right(s, width);
}

namespace {

// Format control of one write.
class writer {
  public:
    // Both arguments are held by reference and must outlive the writer. The scale starts at 0 in
    // each writer, so a kP holds through reversion but not into the next write.
    writer(text_output& out, const std::vector<edit_value>& values) : out_(out), values_(values) {}

    void run(const std::vector<item>& format) {
        // Without a data descriptor no pass could consume a value, so the format then runs once
        // and surplus values are left.
        const bool any_data = has_data(format);
        std::size_t start = 0;
        while (true) {
            if (!run_list(format, start)) break;
            if (next_ >= values_.size() || !any_data) break;
            end_record();
            // Reversion: the last top-level group, with its repeat count.
            start = 0;
            // Reversion runs from this group to the end of the format. (I3,2(F6.1)) with five
            // values writes I3 and two F6.1 on the first line and two F6.1 on the second.
            for (std::size_t k = format.size(); k-- > 0;) {
                if (format[k].type == item::kind::group) {
                    start = k;
                    break;
                }
            }
            // A part without data descriptors would consume nothing, and the loop would not end.
            if (!has_data(format, start)) break;
        }
        if (!dollar_) end_record();
        pending_ = 0;
    }

  private:
    static bool has_data(const std::vector<item>& list, std::size_t from = 0) {
        for (std::size_t k = from; k < list.size(); ++k) {
            if (list[k].type == item::kind::data && list[k].count > 0) return true;
            if (list[k].type == item::kind::group && list[k].count > 0 && has_data(list[k].children))
                return true;
        }
        return false;
    }

    // Blanks held in pending_ are written only here, ahead of the text. Even an empty literal
    // brings them out, so 5X,'' writes five blanks where a final 5X writes none.
    void emit(const std::string& s) {
        if (pending_ > 0) {
            out_.put(std::string(static_cast<std::size_t>(pending_), ' '));
            column_ += pending_;
            pending_ = 0;
        }
        out_.put(s);
        column_ += static_cast<int>(s.size());
    }

    void end_record() {
        out_.end_line();
        column_ = 0;
        pending_ = 0;
    }

    // False when the values ran out at a data descriptor: the write is complete.
    bool run_list(const std::vector<item>& list, std::size_t from = 0) {
        for (std::size_t k = from; k < list.size(); ++k) {
            const item& it = list[k];
            switch (it.type) {
                case item::kind::literal:
                    emit(it.text);
                    break;
                case item::kind::skip:
                    pending_ += it.count;
                    break;
                case item::kind::tab: {
                    // Columns count from 1 but column_ from 0, so T10 after four characters leaves
                    // five pending blanks. The value is assigned, not added: T replaces blanks
                    // left by an X. A target at or before column_ moves nothing.
                    const int target = it.count > 0 ? it.count - 1 : 0;
                    pending_ = target > column_ ? target - column_ : 0;
                    break;
                }
                case item::kind::slash:
                    for (int r = 0; r < it.count; ++r) end_record();
                    break;
                case item::kind::colon:
                    if (next_ >= values_.size()) return false;
                    break;
                case item::kind::dollar:
                    dollar_ = true;
                    break;
                case item::kind::scale:
                    scale_ = it.count;
                    break;
                case item::kind::data:
                    for (int r = 0; r < it.count; ++r) {
                        // Tested before each repeat: 5I4 with two values writes two fields and
                        // ends the write there.
                        if (next_ >= values_.size()) return false;
                        emit(field(it, values_[next_++]));
                    }
                    break;
                case item::kind::group:
                    for (int r = 0; r < it.count; ++r)
                        if (!run_list(it.children)) return false;
                    break;
            }
        }
        return true;
    }

    std::string field(const item& it, const edit_value& v) const {
        const bool text = v.type == edit_value::kind::text;
        const double real = v.type == edit_value::kind::real ? v.real : static_cast<double>(v.integer);
        switch (it.letter) {
            case 'A': {
                const std::string s = text ? v.text : edit_integer(v.integer, 0);
                if (it.width < 0) return s;
                if (static_cast<int>(s.size()) >= it.width)
                    return s.substr(0, static_cast<std::size_t>(it.width));
                return std::string(static_cast<std::size_t>(it.width) - s.size(), ' ') + s;
            }
            case 'I': {
                if (text) return stars(it.width);
                long long n = v.integer;
                if (v.type == edit_value::kind::real) {
                    // The limit lies just below 2**63, about 9.223e18, from where on the
                    // conversion to long long is undefined.
                    if (!std::isfinite(v.real) || std::fabs(v.real) >= 9.2e18) return stars(it.width);
                    n = static_cast<long long>(v.real);
                }
                return edit_integer(n, it.width, it.decimals);
            }
            case 'L':
                return right((text ? !v.text.empty() : real != 0.0) ? "T" : "F", it.width < 0 ? 2 : it.width);
            case 'F':
                if (text) return stars(it.width);
                return edit_fixed(real, it.width, it.decimals, scale_);
            case 'G': {
                if (text) return stars(it.width);
                const int d = it.decimals < 0 ? 0 : it.decimals;
                const double a = std::fabs(real);
                // G writes a value of this size in fixed form with d significant digits. G10.3
                // takes 0.09995 up to just under 999.5: 12.34 has e = 2 digits before the point,
                // so it gets d - e = 1 decimal in 6 columns, then four blanks where an exponent
                // would stand.
                if (std::isfinite(real) && (real == 0.0 || (a >= 0.1 - 0.5 * std::pow(10.0, -d - 1) &&
                                                            a < std::pow(10.0, d) - 0.5))) {
                    int e = real == 0.0 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
                    // A value just under 0.1 gives e = -1, and a zero with d = 0 gives e = 1; both
                    // are brought into 0..d to keep d - e a valid count.
                    if (e < 0) e = 0;
                    if (e > d) e = d;
                    const int tail = it.exponent > 0 ? it.exponent + 2 : 4;
                    return edit_fixed(real, it.width - tail, d - e, 0) +
                           std::string(static_cast<std::size_t>(tail), ' ');
                }
                return edit_exponent(real, it.width, d, it.exponent, scale_, 'E');
            }
            default:  // E, D
                if (text) return stars(it.width);
                return edit_exponent(real, it.width, it.decimals, it.exponent, scale_, it.letter);
        }
    }

    text_output& out_;
    const std::vector<edit_value>& values_;
    std::size_t next_ = 0;
    int scale_ = 0;
    int pending_ = 0;
    int column_ = 0;
    bool dollar_ = false;
};

// Listings write the same few hundred formats over and over: each is parsed once per
// thread (the routines of an item worked out on a pool thread print too, see
// held_output.hpp), so no lock is taken on a write.
const std::vector<item>& parsed(std::string_view format) {
    // Entries are not removed and each list sits behind its own pointer, so the returned reference
    // stays valid while the thread runs, even when the map grows.
    thread_local std::unordered_map<std::string, std::unique_ptr<const std::vector<item>>> cache;
    const std::string key(format);
    auto it = cache.find(key);
    if (it == cache.end()) {
        it = cache.emplace(key, std::make_unique<const std::vector<item>>(parser(format).parse())).first;
    }
    return *it->second;
}

}  // namespace

void write_format(text_output& out, std::string_view format, const edit_args& args) {
    // Every printing loop writes lines: a stop signal is noticed within one line.
    poll_stop_request();
    writer(out, args.values()).run(parsed(format));
}

void write_line(int unit, std::string_view text) {
    poll_stop_request();
    text_output& out = units().output(unit);
    out.put(text);
    out.end_line();
}

std::string format_to_string(std::string_view format, const edit_args& args) {
    auto out = text_output::to_memory();
    write_format(*out, format, args);
    std::string text = out->memory();
    // An open line ($) is still in the unit: fetch it by ending it on a copy.
    if (out->line_has_text()) {
        out->end_line();
        text = out->memory();
        // Removes the line end that end_line() added, so the caller can tell an open line from a
        // complete one.
        text.pop_back();
    }
    return text;
}

}  // namespace qir42
