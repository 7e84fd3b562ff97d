#pragma once
// Far-zone field of the solved structure (segment and patch currents, with the ground image
// weighted by the ground model: perfect ground, reflection coefficients, linear or circular
// cliff of a second medium, radial-wire screen), and the field at a point near the ground.
// far_field only reads its context, so the pattern stripes call it concurrently.

#include "solver/field_environment.hpp"
#include "solver/geometry_store.hpp"
#include "solver/solution_state.hpp"

namespace qir2c::QIR2C_BUILD {

struct FarFieldContext {
    const GeometryStore* geometry = nullptr;
    const SolutionWork* solution = nullptr;  // current coefficients and patch currents
    const FieldEnvironment* environment = nullptr;
    int pattern_mode = 0;
    real medium2_distance_wl = 0;
    real medium2_depth_wl = 0;
    complex medium2_zrati{1, 0};
};

struct FarFieldValue {
    complex e_theta, e_phi;
};

// theta, phi in radians; the field without the factor exp(-jkr) / (r / wavelength).
FarFieldValue far_field(const FarFieldContext& context, real theta, real phi);

struct NearGroundValue {
    complex e_theta, e_phi, e_radial;
};

// Field at horizontal distance rho and height z (wavelengths) in direction phi (radians):
// the far field with its range factor, or over a finite ground that is not too good a
// conductor (|u| <= 0.5) the space and ground wave of the Norton formulas.
NearGroundValue near_ground_field(const FarFieldContext& context, real rho, real phi, real z);

}  // namespace qir2c::QIR2C_BUILD
