// Electric field of the current on one wire segment: free space, perfect ground and a
// finite ground by reflection coefficients (with the radial-wire screen); over the
// Sommerfeld grounds it hands the field to the Sommerfeld segment field.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Field at (xi, yi, zi) of the segment in dataj; the nine results into dataj.
void efld(double xi, double yi, double zi);

// Free-space field of a segment centred at the origin; out[9] in dataj's order.
void efldsg(double dx, double dy, double dz, double cab, double sab, double salp, double s, double b,
            complex zload, complex k, complex eta, complex kj, int end1, int end2, complex out[9]);

// Turns the nine image fields e[9] into the fields reflected by a finite ground.
void rctran(double xi, double yi, double zi, double xj, double yj, double zj, complex zrat, complex eta,
            complex e[9]);

}  // namespace qir42
