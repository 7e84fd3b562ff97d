// Locale-independent message formatting (see text_format.hpp).

#include "language/text_format.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/c_locale.hpp"

namespace kq {

// Formats in two passes under the C locale, first measuring the text and then writing it; a
// formatting error or empty result gives an empty string.
std::string format(const char* fmt, ...) {
    platform::ScopedCLocale c_locale;
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // Each vsnprintf call consumes its argument list, so measuring needs a copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

}  // namespace kq
