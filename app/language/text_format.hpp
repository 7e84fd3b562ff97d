#pragma once
// printf-style formatting into a std::string, always in the C locale, for compile-error
// and run-time messages.

#include <string>

namespace kq {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kq
