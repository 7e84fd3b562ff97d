#pragma once
// The run driver behind solver_run: the structure loop of one deck, and the entry that
// takes explicit limits (tests and the fuzz target lower them to keep inputs cheap).

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Runs the deck through all its structures; returns only by RunUnwind.
[[noreturn]] void solver_main(RunState& state);

// solver_run with explicit limits and, optionally, the run's own stop flag.
int solver_run_limited(const char* deck_path, const char* listing_path, long job_count,
                       const RunLimits& limits, const std::atomic<bool>* stop = nullptr);

}  // namespace qir2c::QIR2C_BUILD
