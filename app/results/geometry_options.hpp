#pragma once
// Display options that the output window hands to every result context: whether radial
// wires and distributed loads are drawn, and the rotation added to every pattern azimuth.

namespace kalvor {

struct GeometryOptions {
    bool radials = false;
    bool distributedLoads = false;
    float azimuthPlotRotation = 0.0f;  // degrees
};

}  // namespace kalvor
