// Shared steps of the half-space evaluators: one Romberg pass of the contour integrand
// along a straight piece, and the integrand's value at a single point.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Adds the integral of sehfuncs from `from` to `to` (in the variable that bc_state maps)
// to f; returns true when rom1 ended the piece early because the rest was negligible.
bool contour_piece(complex from, complex to, double trial_step, bool early_exit, complex* f);

// The ten integrand values at lambda (plain map, without the contour Jacobian).
void integrand_at(complex lambda, complex* f);

}  // namespace qir42
