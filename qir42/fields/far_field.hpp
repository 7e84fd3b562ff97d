// Far field of the solved currents in one direction, over free space, a perfect ground
// (images), a finite ground (Fresnel coefficients from surface impedances), a radial-wire
// screen and a second, deeper medium (reflection point per source), with the field of
// sources on the other side of the interface transmitted through it. The factor
// exp(-jkr)/r is left out; the pattern printer applies it when a range is given.
// The ray's reflection point and surface coefficients come from ground/ray_reflection.
#pragma once

#include "qir42/common/array.hpp"
#include "qir42/ground/ray_reflection.hpp"

namespace qir42 {

// Far field (V/m times distance) in the direction theta, phi (radians).
void ffld(double theta, double phi, complex& eth, complex& eph);

// Radiation vector of the sources with z * side >= 0 (side 0: all) for the propagation
// vector u; k steers the small-segment form of the current integral.
void ffldir(complex k, complex ux, complex uy, complex uz, double side, complex& nx, complex& ny,
            complex& nz);

// Radiation vector reflected source by source, each at its own reflection point.
void fflref(complex k, complex eta, double msinp, double cosp, double rx, double ry, double rz, double side,
            complex& fx, complex& fy, complex& fz);

}  // namespace qir42
