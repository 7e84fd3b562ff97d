// Pieces shared by the files of the thin-wire kernel.
#pragma once

#include "qir42/numerics/special_functions.hpp"

namespace qir42::wire_detail {

// c = j eta / (4 pi), the factor of every kernel field.
inline complex kernel_factor(complex eta) { return complex(0.0, 1.0) * eta * 0.07957747151; }

// Distances from the point to the ends (u: +h, l: -h) and the closed integrals
// J0 = int dz'/R, J2 = int R, J3 = int R^2, J4 = int R^3 over the segment.
struct ClosedIntegrals {
    double zu, zl, ru, rl;
    double j0, j2, j3, j4;
};
ClosedIntegrals closed_integrals(double h, double zp, double rhoa);

// The near-axis series of esmlrh with the given factor c.
void esmlrh_series(complex c, double s, double zp, double rhoa, complex k, complex& ers, complex& erc);

}  // namespace qir42::wire_detail
