#pragma once
// The passes of the connection analysis that GE runs, in their order: the end search
// (wire ends against each other and the ground, then against patch centres) and the
// junction pass that moves every junction's ends to their average point.

#include "solver/run_state.hpp"
#include "solver/vec3.hpp"

namespace qir2c::QIR2C_BUILD {

// L1 distance |dx| + |dy| + |dz|, the sum formed in extended precision.
real l1_distance(Vec3 a, Vec3 b);

// Sets icon1 and icon2 of every segment (ground flag of the GE card).
void wire_pass(RunState& state, int ground_flag);

// Attaches segment ends to patch centres, splitting each such patch into four.
void patch_pass(RunState& state);

// Averages the ends of every junction, lists those of three or more ends and sets the
// capacity of the basis set.
void junction_pass(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
