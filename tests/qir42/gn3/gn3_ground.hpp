// A GN3 ground for the kernel tests: the per-frequency constants that the ground set-up
// leaves in gnd for a ground of relative permittivity epsr and conductivity sigma (S/m)
// under a vacuum (or a given upper medium), then the GN3 set-up itself.
#pragma once

#include <cmath>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/gn3_blocks.hpp"

namespace qir42::testing {

inline complex relative_permittivity(double epsr, double sigma, double fmhz) {
    conset();
    const double omega = 2.0 * constn.pi * fmhz * 1e6;
    return {epsr, -sigma / (omega * constn.eps0)};
}

inline void gn3_media(complex eps_ground, complex eps_upper = 1.0, double fmhz = 10.0) {
    conset();
    gnd.eps_upper = eps_upper;
    gnd.eps_ground = eps_ground;
    gnd.eta_upper = constn.eta0 / std::sqrt(eps_upper);
    gnd.eta_ground = constn.eta0 / std::sqrt(eps_ground);
    gnd.inv_wavelength = fmhz * 1e6 / constn.clight;
    // The saddle-point words that the per-frequency ground set-up writes for a finite ground.
    gparm.ground_k = constn.twopi * std::sqrt(eps_ground);
    gparm.ground_k_sq = gparm.ground_k * gparm.ground_k;
    gparm.upper_k = constn.twopi * std::sqrt(eps_upper);
    gparm.upper_k_sq = gparm.upper_k * gparm.upper_k;
    gnd.ground_type = 3;
    gnd.ground_flag = 2;
}

// The ground of the acceptance runs: epsr 13, 5 mS/m at 10 MHz.
inline void gn3_ground(double epsr = 13.0, double sigma = 0.005, double fmhz = 10.0) {
    gn3_media(relative_permittivity(epsr, sigma, fmhz), 1.0, fmhz);
    setgndeh();
}

}  // namespace qir42::testing
