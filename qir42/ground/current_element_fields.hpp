// Closed-form fields of a unit current element in one homogeneous medium, in the five
// components erv, ezv, erh, eph, ezh (vertical element: radial, vertical; horizontal
// element: radial, azimuthal, vertical): the element itself (gfdir) and the element
// minus its image in the interface (gfdif), the latter by a series where both points lie
// so close to the interface that the plain difference would cancel.
#pragma once

#include <array>

#include "qir42/common/array.hpp"

namespace qir42 {

using GroundField = std::array<complex, 5>;  // erv, ezv, erh, eph, ezh

// Field at distance rho, height zz of an element at height zp, wave number k, scale c.
GroundField gfdir(double rho, double zz, double zp, complex c, complex k);
// gfdir(zp) - gfdir(-zp).
GroundField gfdif(double rho, double zz, double zp, complex c, complex k);

}  // namespace qir42
