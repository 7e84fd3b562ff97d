/*
 * Runs the sweep with the standard stages, keeping callers free of that choice.
 */
#include "solver/frequency_loop.hpp"

#include "solver/frequency_jobs.hpp"

namespace qir2c::QIR2C_BUILD {

void run_frequency_loop(RunState& state, int stage) { run_sweep(state, stage, standard_frequency_stages()); }

}  // namespace qir2c::QIR2C_BUILD
