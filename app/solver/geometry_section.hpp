#pragma once
// The geometry section of a structure: geometry cards up to GE, then the connection
// analysis and the segmentation listings.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

void run_geometry_section(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
