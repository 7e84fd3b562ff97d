#pragma once
// One small, locale-free field scanner for listing lines. It understands the subset of
// the formatted-scanning patterns that the listing parsers use, with the usual rules:
//   - a white-space character in the pattern matches any amount of white space (none too);
//   - any other character must match itself ("%%" matches '%');
//   - %d (int), %ld (int64), %f %e %g (float), %lf %le %lg (double), %s (std::string) skip
//     leading white space; %c (char) does not; an optional width bounds the field.
// Numbers are read the same under any locale ('.' is the only decimal point) and "nan",
// "-nan", "inf" and "infinity" (any case) read as non-finite values. Scanning never reads
// outside the given text and stops at the first field that does not match; fields not
// read keep the value they had. The result is the number of fields assigned.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kalvor {

using ScanTarget = std::variant<std::int64_t*, int*, double*, float*, char*, std::string*>;

int scanFields(std::string_view text, std::string_view pattern, std::initializer_list<ScanTarget> targets);

template <typename... Targets>
int scan(std::string_view text, std::string_view pattern, Targets*... targets) {
    return scanFields(text, pattern, {ScanTarget(targets)...});
}

// Token readers behind the scanner, exposed for the few places that read one number.
// Each returns the number of characters consumed (0 when no number starts at text[0]).
std::size_t scanRealToken(std::string_view text, double& value);
std::size_t scanRealToken(std::string_view text, float& value);
std::size_t scanIntegerToken(std::string_view text, std::int64_t& value);

inline bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace kalvor
