#pragma once
// What the field routines need to know about one frequency besides the geometry: the
// kernel choice, the lumped-element distance and the ground constants of the current
// frequency. The ground set-up fills it; the fill and the field routines only read it.

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

class GroundInteraction;

struct FieldEnvironment {
    real approximate_integration_distance = 1;  // wavelengths
    int extended_kernel = 0;                    // 1: extended thin-wire kernel

    int ground_kind = 1;  // 1 free space, 2 a ground plane is present (image pass)
    int ground_type = 0;  // 0 reflection-coefficient ground, 1 perfect, 2 Sommerfeld
    int radial_count = 0;
    complex ground_zrati{1, 0};  // impedance ratio 1 / sqrt(epsc)
    complex ground_frati{1, 0};  // weight of the quasi-static image
    real screen_length_wl = 0;
    complex screen_t1{0, 0};
    real screen_t2 = 0;

    // Correction for the exact ground interaction over a Sommerfeld ground; none until
    // that ground is available, and only consulted when ground_type is 2.
    const GroundInteraction* ground_interaction = nullptr;
};

}  // namespace qir2c::QIR2C_BUILD
