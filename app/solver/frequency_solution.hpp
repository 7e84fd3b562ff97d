#pragma once
// The work of one execution at one frequency once the matrix is factored: excitation,
// solution, every per-solution section of the listing, and the loop over the incidence
// directions of a plane-wave receiving sweep.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

enum SolutionResult : int {
    kReceivingSweepDone = 0,  // a plane-wave sweep has been solved for all its directions
    kNextFrequency = 1,
    kExecutionEnds = 2,  // single-frequency execution: its output is complete
};

// frequency_index: 1-based position in the whole sweep; sweep_count: the sweep's number of
// frequencies (single-frequency shortcuts are decided from the whole sweep).
int frequency_solution(RunState& state, int stage, int frequency_index, int sweep_count);

}  // namespace qir2c::QIR2C_BUILD
