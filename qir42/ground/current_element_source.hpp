// The right-hand side of an elementary current element (EX type 4) over the GN2
// Sommerfeld ground: its ground-including field at each segment centre through the
// segment integrand, for the current-element source routine to use over GN 2.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// (x0, y0, z0) in metres; alpha, beta in radians (elevation, azimuth); ds the moment.
void sorhtz_sommerfeld(double x0, double y0, double z0, double alpha, double beta, double ds,
                       array1<complex>& rhs);

}  // namespace qir42
