#pragma once
// NEAR ELECTRIC FIELDS / NEAR MAGNETIC FIELDS over the rectangular or spherical grid of an
// NE or NH card: the sum of the fields of every segment and patch current at each point.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Writes the table and its plot records.
void list_near_fields(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
