#pragma once
// Listing sections of one solution: ANTENNA INPUT PARAMETERS (with the input power and
// the impedance-table entry of the frequency), CURRENTS AND LOCATION or the receiving-
// pattern rows (with the structure loss), CHARGE DENSITIES and SURFACE PATCH CURRENTS,
// and the current records of the plot file.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// frequency_index: 1-based position of the frequency in the whole sweep.
void list_input_parameters(RunState& state, int frequency_index);
void list_currents_and_charges(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
