// The command section of a structure: command cards until EN, XT, NX or an error.
#pragma once

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Reads and carries out command cards; returns after NX (the next structure follows),
// ends the run on EN and XT.
void run_command_section(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
