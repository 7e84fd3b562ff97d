#pragma once
// The hue wheel that explains the magnitude-and-phase colours of the geometry view:
// angle around the centre is phase (hue), distance from the centre is magnitude
// (brightness). It is drawn from the colour table itself, once, so the wheel can never
// disagree with the segments' colours.

#include <span>

#include "platform/pdf_consumer.hpp"

namespace kalvor {

// A size x size picture; pixels outside the wheel are transparent.
platform::Image hueWheelImage(std::span<const platform::Color> magnitudeAndPhase, int size = 75);

}  // namespace kalvor
