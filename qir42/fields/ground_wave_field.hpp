// The field of the solved currents at a point near a finite ground (the ground-wave
// request of a radiation pattern): every segment a current element at its centre, its
// field with the ground's share from the asymptotic two-media form.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Point at horizontal distance rho (metres), azimuth phi (radians), height z (metres);
// the spherical components of the field (V/m).
void gfld(double rho, double phi, double z, complex& eth, complex& eph, complex& er);

// Makes current what gfld reads of this frequency's ground: called before gfld.
void prepare_gfld();
// Whether gfld may be called for many points at once on the thread pool after prepare_gfld.
bool gfld_shares_points();

}  // namespace qir42
