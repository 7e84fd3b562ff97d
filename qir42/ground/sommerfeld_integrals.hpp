// The Sommerfeld integrals of the GN2 ground: the five field components of a unit
// current element in the ground (height zp <= 0) at a point above it (zz >= 0), times
// R, by adaptive Romberg integration of a six-component integrand along straight
// contour pieces in the complex plane of the radial wave number. The integrals are
// formed with conjugated wave numbers (evlcom) and conjugated once at the end. With
// iqax set, the quasi-static part and the near-interface terms are taken out.
#pragma once

#include "qir42/ground/current_element_fields.hpp"

namespace qir42 {

GroundField evlub(double rho, double zz, double zp, int iqax);

// The integrand: six values at parameter t of the current contour piece.
void saob(double t, complex* f);

// Forgets the kept set-up, so that the next evlub call derives it again.
void evlub_reset();

// The set-up of the integrals kept for the wave numbers it was derived for (one per
// thread: the wave numbers in evlcom are the key).
struct evlub_setup {
    bool valid = false;
    double key[4]{};
    complex cp3;
};
evlub_setup& evlub_kept();

}  // namespace qir42
