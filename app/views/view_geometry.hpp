#pragma once
// Plain records the result views share with their widgets and print containers: a
// rectangle in view coordinates (y up, as the drawing facade's page), the output window's
// print choices, and text formatting in the C locale.

#include <cstdio>
#include <string>

#include "platform/print_choices.hpp"

namespace kalvor {

struct ViewRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ViewRect&) const = default;
};

// What the output window decides for printed pages, as plain values for the scenes.
struct PageChoices {
    bool drawBorders = false;
    bool drawBackgrounds = false;
    bool drawFilenames = false;
    std::string filename;
};

// The choices of an output window (none: all off).
inline PageChoices pageChoicesOf(const platform::PrintChoices* output) {
    if (output == nullptr) return {};
    return {output->drawBorders(), output->drawBackgrounds(), output->drawFilenames(), output->filename()};
}

// printf-style text; the callers keep the process in the C locale.
template <typename... Values>
std::string formatText(const char* format, Values... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace kalvor
