#pragma once
// Numbers in decks, listings and settings are always read and written in the C locale,
// whatever locale the application (or Qt) set for the process. ScopedCLocale switches
// only the calling thread to the C locale (uselocale) for its lifetime, so printf-style
// formatting and strtod behave the same under any user locale.

#include <locale.h>

namespace platform {

class ScopedCLocale {
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_ = nullptr;
};

// The process's shared C locale object, for the *_l function family (strtod_l ...).
locale_t c_locale();

}  // namespace platform
