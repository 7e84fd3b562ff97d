// The asymptotic two-media ground field of a unit current element, by steepest descent
// about the saddle point of the phase function: a leading term, higher-order and pole
// terms, and an on-axis form near the vertical. The saddle point comes from Newton's
// method started at a value interpolated in a 21 x 21 table built once per ground.
// Lengths in free-space wavelengths; zup >= 0 the path in the upper medium, zlo <= 0
// minus the path in the ground.
#pragma once

#include <array>

#include "qir42/ground/current_element_fields.hpp"

namespace qir42 {

// The constants of gasy2 (items 1-5) and gasy3 (items 6-13), each kept with the wave
// numbers they were derived for; one per thread, like the blocks of the GN2 ground an
// evaluation writes.
struct gasav_block {
    struct derived_for {
        bool valid = false;
        complex k1, k2;
        // Whether the current ground's wave numbers ask for the constants again; if so,
        // they are taken as the ones the constants are now made for.
        bool renew();
    };
    std::array<complex, 13> c{};
    derived_for gasy2, gasy3;
};
inline thread_local gasav_block gasav;

// The ground wave number the saddle-point table of gparm was built for (per thread).
struct saddle_table_key {
    bool valid = false;
    complex k1;
};
inline thread_local saddle_table_key saddle_table_built;

GroundField geasy(double rho, double zup, double zlo);
// Makes the saddle-point table and the constants of the asymptotic forms current for the
// ground in gparm, as the first evaluation would; after it, until the ground changes,
// geasy writes nothing but the point's own coordinates in gparm.
void prepare_geasy();

// Interpolated saddle point of the point (sets upper_fraction and radial_ratio).
complex sadpt(double rho, double zup, double zlo);
// Newton refinement of lam for the point in gparm: flag 0 converged, 3 converged beyond
// Re k2, 1 no convergence, 2 diverged.
void sdlpt(complex& lam, int& flag);
void strac(int nf, int ns);

// Leading term; e receives the exponential factor. flag 0 leaves it out of the values.
GroundField gasy1(double rho, double zup, double zlo, complex lam, int flag, complex& e);
GroundField gasy2(double rho, double zup, double zlo, complex lam, int flag);
// On-axis form: ezv, erh, eph at positions 1, 2, 3; erv and ezh zero.
GroundField gasy3(double zup, double zlo, int flag);

// F(z) = 1 - sqrt(pi) z exp(z^2) erfc(z).
complex fbars(complex z);

// Forgets the saddle-point table, so that the next look-up builds it again.
void sadpt_reset();

}  // namespace qir42
