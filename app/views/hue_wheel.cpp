/*
 * Paints a disc by looking up each pixel's colour from its distance and angle to the centre.
 */
#include "views/hue_wheel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kalvor {

namespace {

std::uint32_t argb(const platform::Color& c) {
    // Clamping first keeps an out-of-range component from spilling into its neighbour's byte; 0.5
    // becomes 128.
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace

platform::Image hueWheelImage(std::span<const platform::Color> magnitudeAndPhase, int size) {
    platform::Image image;
    // The size check covers the largest index used below, 64 * 255 + 63 = 16383; a shorter table
    // gives an empty image.
    if (size <= 0 || magnitudeAndPhase.size() < 256 * 64) return image;
    image.width = image.height = size;
    image.argb.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    const double half = size / 2.0;
    constexpr double kTwoPi = 6.283185307179586;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const double dx = column + 0.5 - half, dy = half - (row + 0.5);  // y up
            const double r = std::hypot(dx, dy) / half;
            if (r > 1) continue;
            double turn = std::atan2(dy, dx) / kTwoPi;
            // atan2 is negative below the centre, so a quarter turn down, -0.25, becomes 0.75.
            if (turn < 0) turn += 1;
            // At size 75, row 37 and column 74 give dx = 37 and r = 0.987, hence brightness 251,
            // hue 0 and entry 16064.
            const int brightness = std::min(255, static_cast<int>(255 * r));
            const int hue = std::min(63, static_cast<int>(63 * turn));
            image.argb[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)] =
                argb(magnitudeAndPhase[static_cast<std::size_t>(64 * brightness + hue)]);
        }
    }
    return image;
}

}  // namespace kalvor
