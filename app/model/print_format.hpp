#pragma once
// The text of KQ's printf, built without ever handing model text to the C printf family:
// every conversion (flags, width, precision, length, then d, e, f, g, E or G) is parsed
// here and printed from a format made of its parsed parts only; any other directive
// (%s, %n, %*d ...) is plain text. One value is used per conversion, converted to the
// conversion's kind (d: a 64-bit integer, the others: a double).

#include <optional>
#include <string>

#include "language/library_services.hpp"

namespace kq {

// Backslash t becomes a TAB and backslash n a line feed; any other backslash is kept.
std::string convertEscapes(const std::string& text);

// The printf text of the arguments (format first, values after), or none when a value
// used is neither an int nor a real. The format must be a string (checked by the caller).
std::optional<std::string> printfText(const ArgList& args);

}  // namespace kq
