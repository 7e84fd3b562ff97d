// printf text (see print_format.hpp).

#include "model/print_format.hpp"

#include <cstdio>
#include <cstring>

#include "language/integer_arithmetic.hpp"
#include "platform/c_locale.hpp"

namespace kq {
namespace {

// Builds printf text by cutting the format into segments that end just after a conversion and
// pairing them with the values in order. printfText prepares the format and runs the loop,
// segmentEnd finds each cut, and formatSegment renders the piece through parseConversion and
// formatted. The scan and the parser share kConversionReach, so a conversion accepted by the
// parser also ends its segment.
constexpr std::size_t kMaxFormat = 1023;      // characters of the format that are used
constexpr std::size_t kMaxPiece = 1023;       // characters printed per segment
constexpr std::size_t kConversionReach = 16;  // characters after "%" searched for a kind

// strchr also finds the terminating zero of its list, so a zero character has to be excluded
// separately.
bool isConversionKind(char c) { return std::strchr("defgEG", c) != nullptr && c != '\0'; }

// The end of the segment that starts at from: just after its conversion kind, or the end.
std::size_t segmentEnd(const std::string& f, std::size_t from) {
    std::size_t i = from;
    while (i < f.size()) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        // Both signs are skipped together; otherwise the second one in "%%d" would start a
        // conversion.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            i += 2;
            continue;
        }
        // In "ab%5.2f cd" the sign is at 2 and the kind at 6, so 7 is returned and " cd" opens the
        // next segment.
        for (std::size_t k = 1; k <= kConversionReach && i + k < f.size(); ++k) {
            if (isConversionKind(f[i + k])) return i + k + 1;
        }
        ++i;  // no kind within reach: plain text
    }
    return f.size();
}

// A width or precision of -1 means not given, which differs from 0: "%.0f" prints no decimals,
// while "%f" prints six.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    char kind = 'd';
    std::size_t length = 0;  // characters of the conversion, "%" included
};

// Reads all the digits at i and moves i past them, even once the value has reached its limit, so
// no digit is left over as text. Clamping at each step keeps n from overflowing: "5000" gives
// 1023. No digits give 0, so "%.f" means precision 0.
int boundedNumber(const std::string& f, std::size_t& i) {
    long n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        n = n * 10 + (f[i] - '0');
        if (n > static_cast<long>(kMaxPiece)) n = static_cast<long>(kMaxPiece);
        ++i;
    }
    return static_cast<int>(n);
}

// A conversion starting at the "%" at position at, or none for any other directive.
std::optional<Conversion> parseConversion(const std::string& f, std::size_t at) {
    Conversion c;
    std::size_t i = at + 1;
    while (i < f.size() && std::strchr("-+ #0", f[i]) != nullptr && f[i] != '\0') {
        // Repeated flags are kept once. A leading zero is taken here as a flag, so "%05d" has the
        // flag 0 and the width 5.
        if (c.flags.find(f[i]) == std::string::npos) c.flags += f[i];
        ++i;
    }
    if (i < f.size() && f[i] >= '0' && f[i] <= '9') c.width = boundedNumber(f, i);
    if (i < f.size() && f[i] == '.') {
        ++i;
        c.precision = boundedNumber(f, i);
    }
    // Length modifiers say nothing here: the value's kind follows the conversion.
    while (i < f.size() && std::strchr("hlLqjzt", f[i]) != nullptr && f[i] != '\0') ++i;
    // Longer than a conversion may be: text, as the segment scan saw it.
    if (i >= f.size() || !isConversionKind(f[i]) || i - at > kConversionReach) return std::nullopt;
    c.kind = f[i];
    c.length = i + 1 - at;
    return c;
}

std::string formatted(const Conversion& c, const KQValue* value) {
    std::string directive = "%" + c.flags;
    if (c.width >= 0) directive += std::to_string(c.width);
    if (c.precision >= 0) directive += "." + std::to_string(c.precision);
    char piece[kMaxPiece + 1];
    if (c.kind == 'd') {
        std::int64_t n = 0;
        if (value != nullptr) {
            // A real under "%d" loses its fraction: 3.7 prints 3.
            n = value->type() == type::kReal ? saturatingTruncate(value->doubleValue())
                                             : value->integerValue();
        }
        // The length modifier must match the long long passed below; the one in the model's format
        // was dropped while parsing.
        directive += "lld";
        std::snprintf(piece, sizeof piece, directive.c_str(), static_cast<long long>(n));
    } else {
        // An int is converted first, because e, f and g read a double from the argument list.
        const double x = value == nullptr               ? 0.0
                         : value->type() == type::kReal ? value->doubleValue()
                                                        : static_cast<double>(value->integerValue());
        directive += c.kind;
        // Width and precision may each reach 1023, so the result can exceed the buffer; snprintf
        // then cuts it and still ends it with a zero.
        std::snprintf(piece, sizeof piece, directive.c_str(), x);
    }
    return piece;
}

// One segment with its value (none: conversions print 0); "%%" prints one "%".
std::string formatSegment(const std::string& segment, const KQValue* value) {
    std::string out;
    for (std::size_t i = 0; i < segment.size();) {
        if (segment[i] != '%') {
            out += segment[i++];
            continue;
        }
        if (i + 1 < segment.size() && segment[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        if (const std::optional<Conversion> c = parseConversion(segment, i)) {
            out += formatted(*c, value);
            i += c->length;
        } else {
            // A sign that starts no conversion is printed as it stands, and scanning resumes at
            // the next character.
            out += segment[i++];
        }
    }
    // The limit covers a segment's plain text and conversions together, not the whole output.
    if (out.size() > kMaxPiece) out.resize(kMaxPiece);
    return out;
}

}  // namespace

std::string convertEscapes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A doubled backslash is no escape: backslash, backslash, n gives one backslash and a line
        // feed.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 't' || text[i + 1] == 'n')) {
            out += text[i + 1] == 't' ? '\t' : '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> printfText(const ArgList& args) {
    // Held until return, because the decimal sign snprintf writes depends on the locale.
    platform::ScopedCLocale cLocale;
    const char* text = args.empty() ? nullptr : args[0].stringValue();
    std::string format = convertEscapes(text ? text : "");
    if (format.size() > kMaxFormat) format.resize(kMaxFormat);
    // Without values nothing is parsed, so conversions and "%%" come back unchanged.
    if (args.size() < 2) return format;
    std::string out;
    std::size_t at = 0;
    // Values after the ninth are ignored.
    const std::size_t values = args.size() - 1 < 9 ? args.size() - 1 : 9;
    for (std::size_t v = 1; v <= values && at < format.size(); ++v) {
        const KQValue& value = args[v];
        // Types are checked only as values are reached, and a wrong one discards the text built so
        // far.
        if (value.type() != type::kInt && value.type() != type::kReal) return std::nullopt;
        const std::size_t end = segmentEnd(format, at);
        out += formatSegment(format.substr(at, end - at), &value);
        at = end;
    }
    // "%d %d" with the single value 7 prints "7 0": the first segment uses the 7, the rest has no
    // value.
    if (at < format.size()) out += formatSegment(format.substr(at), nullptr);
    return out;
}

}  // namespace kq
