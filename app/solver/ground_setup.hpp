#pragma once
// Ground set-up of one frequency: the ANTENNA ENVIRONMENT section of the listing, and the
// ground constants the field routines read (complex dielectric constant, impedance ratio,
// image weight, radial-screen constants), kept in the run's SolutionState.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

void antenna_environment(RunState& state);

// The Sommerfeld ground's grids made current for the ground of the settings: returns the
// complex dielectric constant they were computed for (the grid module provides it).
complex sommerfeld_grid_epscf(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
