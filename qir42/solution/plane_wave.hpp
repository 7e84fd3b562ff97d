// Incident plane wave (EX types 1, 2, 3): adds its field on every segment and patch
// to the right-hand side, with the wave reflected by a ground on the incidence side
// (ray by ray through each segment's reflection point when a radial screen or second
// medium is present) and the wave transmitted into the other side.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// theta, phi, eta in radians (eta: polarisation angle from theta-hat towards phi-hat);
// amp in V/m; ratio the axial ratio (0 linear, > 0 right-hand, < 0 left-hand).
void sorpwa(double theta, double phi, double eta, double amp, double ratio, array1<complex>& rhs);

}  // namespace qir42
