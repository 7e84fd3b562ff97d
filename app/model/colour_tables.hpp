#pragma once
// The application's two colour tables for wire currents in the geometry view: 256
// colours by current magnitude (dark blue through red to yellow), and 64 hues of phase
// for each of those 256 brightness steps of magnitude. Built once; read-only after.

#include <vector>

#include "platform/pdf_consumer.hpp"

namespace kq {

// Entry i: red v, green 4 (v - 0.8) above v = 0.8 else 0, blue (1 - v) / 2, v = i / 255.
std::vector<platform::Color> makeCurrentMagnitudeColors();
// Entry 64 i + j: hue j / 64, saturation 1, brightness i / 255, as RGB.
std::vector<platform::Color> makeCurrentMagnitudeAndPhaseColors();
// An HSB (HSV) colour as RGB, hue in turns (0 ... 1).
platform::Color colorFromHSB(float hue, float saturation, float brightness, float alpha = 1);

}  // namespace kq
