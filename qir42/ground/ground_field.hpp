// The GN2 ground's share of the field of a unit current element: the geometry mapped to
// the transmission form (a point zup above the interface, one depth below it), its value
// from the three interpolation grids, the three least-squares fits or the asymptotic
// form, converted back with the permittivity and the analytic direct, image and
// near-interface terms. Lengths in free-space wavelengths.
#pragma once

#include "qir42/ground/current_element_fields.hpp"

namespace qir42 {

// iflag: -1 asymptotic form; 1 image removed; 2 image removed and the direct field added
// through gfdif; any other value the same through two gfdir.
GroundField gndef(double rho, double zz, double zp, int iflag);
// gndef(rho, zz, zp, -1), the asymptotic form, without the current point in gnrzz, so
// that many points may be evaluated at once; only while gndef_asymptotic_shares_points
// (a GN3 ground has no asymptotic form here, and a method lock changes the choice).
GroundField gndef_asymptotic(double rho, double zz, double zp);
bool gndef_asymptotic_shares_points();
// The tabulated field in one of the four conversion modes (no direct or image terms).
GroundField rxfld(double rho, double zz, double zp, int iside, int& ireg);
GroundField trxfld(int& ireg);
GroundField intreg();
GroundField intrpc(int k);
GroundField intrpd(int k);
GroundField fitls(int& ireg);

}  // namespace qir42
