// Right-hand side of the moment equations from the EX source table: applied-field
// voltage sources with the optional end-cap correction (VC card), plane waves, current
// elements and EX type 5 sources.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

void etmns(array1<complex>& rhs);
void sorvt1(int iseg, complex volt, array1<complex>& rhs);
void vltcap(double xs, double ys, double zs, double cas, double sas, double sals, double ss, double bs,
            complex volt, array1<complex>& rhs);
// Field along the source axis of the charged end caps of a segment.
void efvcap(double dx, double dy, double dz, double ca, double sa, double sal, double s, double b, complex ck,
            complex& ex, complex& ey, complex& ez);

}  // namespace qir42
