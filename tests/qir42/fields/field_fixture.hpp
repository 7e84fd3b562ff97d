// Hand-set structures for the field tests: a few segments with given currents placed
// straight into the model and current arrays, and the environment set up by setgnd.
#pragma once

#include <vector>

#include "qir42/common/array.hpp"

namespace qir42::testing {

struct SegmentCurrent {
    double x, y, z;     // centre
    double dx, dy, dz;  // direction (normalised inside)
    double length, radius;
    complex a, b = 0.0, c = 0.0;  // current A + B sin ks + C (cos ks - 1)
};

// Free space (ground_type < 0) or a GN ground of the given type at fmhz.
void set_environment(double fmhz, int ground_type = -1, double epsr = 0.0, double sigma = 0.0);

// The segments into model_data and crnt_mod (wave number k_upper, or k_ground below z = 0).
void place_segments(const std::vector<SegmentCurrent>& segments);

}  // namespace qir42::testing
