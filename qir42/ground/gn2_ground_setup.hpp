// The GN2 part of the per-frequency ground set-up: the wave numbers in wavelength units
// for the evaluation, the refusal of an upper medium other than vacuum (the GN2 tables
// assume free space above the ground; GN 3 models both media), and the table provider.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

void gn2_setgnd(complex eps_ground, complex eps_upper);

}  // namespace qir42
