// Magnetic field of the current on one wire segment (the segment in dataj), for the
// constant, sine and cosine-minus-one parts, with the image of a ground.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Field at (xi, yi, zi) of the segment in dataj; the nine results into dataj.
void hsfld(double xi, double yi, double zi);

// Azimuthal field at distance rho from the axis and axial coordinate zp of a segment
// of length s centred at the origin (unit coefficients of the three parts).
void hsflx(double s, double rho, double zp, complex k, complex kj, complex& hk, complex& hs, complex& hc);

}  // namespace qir42
