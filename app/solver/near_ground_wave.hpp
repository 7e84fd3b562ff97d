#pragma once
// Field of the solved segment currents at a point near a finite ground: for each segment the
// direct and image space waves and the Norton surface wave, summed in the far-zone phase
// approximation about the origin. The near-ground radiation pattern uses it when the ground
// is lossy enough (|u| <= 0.5) and the point is not too far out.

#include "solver/far_field.hpp"

namespace qir2c::QIR2C_BUILD {

// rho and z in wavelengths, phi in radians; u = 1/sqrt(epsc) of the ground.
NearGroundValue ground_wave_near_field(const FarFieldContext& context, real rho, real phi, real z,
                                       const complex& u);

}  // namespace qir2c::QIR2C_BUILD
