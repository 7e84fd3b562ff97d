#pragma once
// POWER BUDGET of one solution, and the coupling request of CP cards: the admittances of
// the ports gathered over successive single-source executions and, once every port has
// been driven, the ISOLATION DATA table of the maximum coupling between each pair.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

void list_power_budget(RunState& state);
void collect_coupling(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
