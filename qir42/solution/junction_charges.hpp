// Junction charge factors of every segment end, once per frequency: 1 at free ends and
// plain two-wire junctions, the solved charge ratios (or the logarithmic radius factor
// of the JN option) where three or more wires or wires of different radius meet, and
// the medium's wave number with an explicit end charge at junctions across the ground
// interface.
#pragma once

#include <vector>

#include "qir42/common/array.hpp"

namespace qir42 {

void jnqset();

// Ratios (ratios[0] = 1) of the charges that the m wires at one junction take.
std::vector<complex> qsolve(const std::vector<int>& segs, const std::vector<int>& ends, complex k);

// Kernel integrals of a sub-segment of length delta with linear weights.
void spmpot(double rho, double zp, double delta, complex k, complex& rising, complex& falling);

// Kernel integral at `point` of a uniform line charge from `start` to infinity along
// `direction` on a wire of radius b.
complex scapox(const double point[3], const double start[3], double b, const double direction[3], complex k);

}  // namespace qir42
