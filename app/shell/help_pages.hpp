#pragma once
// The Help menu: each item's title and the page of the manual it opens.

#include <array>

namespace kalvor {

struct HelpLink {
    const char* title;
    const char* page;
};

inline constexpr std::array<HelpLink, 7> kHelpLinks{{
    {"KQ Built-in Functions", "kq-functions.md"},
    {"KQ Extensions", "kq-extensions.md"},
    {"KQ Reference Manual", "kq-reference.md"},
    {"KQ Tutorial", "kq-tutorial.md"},
    {"Kalvor Reference Manual", "reference.md"},
    {"Manual Index", "index.md"},
    {"Examples", "examples.md"},
}};

}  // namespace kalvor
