#pragma once
// Solution of the structure for the excitation vector: plain, or joined to two-port
// networks and transmission lines through the port-voltage equations; and the turning of
// every solution into segment current coefficients and patch current components.

#include <vector>

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Rewrites a solved vector (n + 3m entries) as segment centre currents (over wavelength) and
// patch x, y, z currents, and sets the segment current coefficients A, B, C.
void currents_from_solution(RunState& state, std::vector<complex>& vector);

// Solves the factored structure for v (its first neq entries) and turns it into currents.
void solve_structure(RunState& state, std::vector<complex>& v);

// Solves for the excitation in solution_vector, with the NETWORK DATA, asymmetry and
// network-port sections of the listing; zeroes input_power and network_loss first.
void solve_with_networks(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
