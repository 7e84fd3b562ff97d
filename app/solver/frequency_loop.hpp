#pragma once
// The seam between the command cards and the computation: an execution card (XQ, RP,
// NE/NH with one frequency) hands the settings as they stand to the frequency loop.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Runs the frequency sweep from `stage` on (1 = scale the geometry to the frequency, up
// to 6 = radiation patterns only), split over frequency jobs where it can be.
void run_frequency_loop(RunState& state, int stage);

}  // namespace qir2c::QIR2C_BUILD
