/*
 * Creates one C locale on first use; scopes install it on their thread and restore the previous
 * one afterwards.
 */
#include "platform/c_locale.hpp"

namespace platform {

locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

ScopedCLocale::ScopedCLocale() : previous_(uselocale(c_locale())) {}

ScopedCLocale::~ScopedCLocale() {
    if (previous_ != nullptr) uselocale(previous_);
}

}  // namespace platform
