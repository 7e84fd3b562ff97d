/*
 * Checks that printing and parsing numbers inside a platform::ScopedCLocale use a decimal point
 * even while the process's numeric locale has a decimal comma.
 */
#include "platform/c_locale.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/comma_locale.hpp"

namespace {

// Puts a comma-decimal locale in force for the numeric category; its name, or nullptr.
const char* comma_locale() {
    const char* name = kalvor_test::comma_decimal_locale();
    // setlocale returns null for a locale it cannot install, so a name counts only once it is in
    // force.
    return name != nullptr && std::setlocale(LC_NUMERIC, name) != nullptr ? name : nullptr;
}

TEST(ScopedCLocale, FormatsAndParsesWithAPointUnderACommaLocale) {
    const char* name = comma_locale();
    ASSERT_NE(name, nullptr);
    {
        const platform::ScopedCLocale scope;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", 1.5);
        EXPECT_STREQ(text, "1.50");
        EXPECT_DOUBLE_EQ(std::strtod("2.25", nullptr), 2.25);
    }
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
