#include "platform/c_locale.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A comma-decimal locale, when the machine has one installed.
const char* comma_locale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) return name;
    }
    return nullptr;
}

TEST(ScopedCLocale, FormatsAndParsesWithAPointUnderACommaLocale) {
    const char* name = comma_locale();
    if (name == nullptr) GTEST_SKIP() << "no comma-decimal locale installed";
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
