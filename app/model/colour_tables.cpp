// Current colour tables (see colour_tables.hpp).
#include "model/colour_tables.hpp"

#include <cmath>

namespace kq {

platform::Color colorFromHSB(float hue, float saturation, float brightness, float alpha) {
    // Subtracting the floor folds the hue into one turn, so 1.25, 0.25 and -0.75 all give h = 1.5.
    const float h = (hue - std::floor(hue)) * 6;
    // For a tiny negative hue the subtraction can round to a full turn, making h 6; the remainder
    // brings that back to sector 0.
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float v = brightness;
    const float p = v * (1 - saturation);
    const float q = v * (1 - saturation * f);
    const float t = v * (1 - saturation * (1 - f));
    // Hue 0.25 at full saturation and brightness has sector 1 and f = 0.5, hence q = 0.5 and the
    // colour (0.5, 1, 0).
    switch (sector) {
        case 0:
            return {v, t, p, alpha};
        case 1:
            return {q, v, p, alpha};
        case 2:
            return {p, v, t, alpha};
        case 3:
            return {p, q, v, alpha};
        case 4:
            return {t, p, v, alpha};
        default:
            return {v, p, q, alpha};
    }
}

std::vector<platform::Color> makeCurrentMagnitudeColors() {
    std::vector<platform::Color> colors;
    colors.reserve(256);
    for (int i = 0; i < 256; ++i) {
        const float v = static_cast<float>(i) / 255.0f;
        // Green starts at i = 205 and reaches 0.8 at i = 255.
        const float green = v > 0.8f ? static_cast<float>(4.0 * (static_cast<double>(v) - 0.8)) : 0.0f;
        colors.push_back({v, green, (1 - v) * 0.5f, 1});
    }
    return colors;
}

std::vector<platform::Color> makeCurrentMagnitudeAndPhaseColors() {
    std::vector<platform::Color> colors;
    colors.reserve(256 * 64);
    for (int i = 0; i < 256; ++i) {
        const float v = static_cast<float>(i) / 255.0f;
        // The hue stops at 63/64, since a full turn would repeat hue 0.
        for (int j = 0; j < 64; ++j) colors.push_back(colorFromHSB(static_cast<float>(j) / 64.0f, 1, v));
    }
    return colors;
}

}  // namespace kq
