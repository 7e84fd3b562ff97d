// The three interpolation grids of the GN2 ground field over (rho, zup, depth), built
// from the Sommerfeld integrals for a new ground permittivity together with the fits:
// somntx prepares the wave numbers, builds fits and grids and reports the time taken.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

void somntx(complex epsc, int iprint);
void somtrp(complex epsc, double elgnd);

}  // namespace qir42
