// Near fields of the solved currents: the total electric or magnetic field at a point
// (every segment and patch through the single-source field routines), printed over a
// rectangular or spherical grid (NE, NH) or along a straight line resolved into its
// axial and two transverse directions with the trapezoidal line integral (LE, LH).
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

void nefld(double x, double y, double z, complex& ex, complex& ey, complex& ez);
void nhfld(double x, double y, double z, complex& hx, complex& hy, complex& hz);

// The grid request of nfdat.
void nfpat();
// The line request of nfdat; adds its integral to the cumulative one.
void nfline();

// The unit vectors of a line along s: axial a and transverse t1, t2.
void line_unit_vectors(const double s[3], double a[3], double t1[3], double t2[3]);

}  // namespace qir42
