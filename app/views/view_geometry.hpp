#pragma once
// Plain records the result views share with their widgets and print containers: a
// rectangle in view coordinates (y up, as the drawing facade's page), the output window's
// print choices, and text formatting in the C locale.

#include <cstdio>
#include <string>

namespace kalvor {

struct ViewRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ViewRect&) const = default;
};

// What the output window decides for printed pages.
struct PrintChoices {
    bool drawBorders = false;
    bool drawBackgrounds = false;
    bool drawFilenames = false;
    std::string filename;
};

// printf-style text; the callers keep the process in the C locale.
template <typename... Values>
std::string formatText(const char* format, Values... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace kalvor
