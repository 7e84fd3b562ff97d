#pragma once
// Tables that summarise a receiving sweep (NORMALIZED RECEIVING PATTERN) or a frequency
// sweep (INPUT IMPEDANCE DATA) from the values the solutions kept.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

void print_receiving_pattern(RunState& state);
void print_impedance_table(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
