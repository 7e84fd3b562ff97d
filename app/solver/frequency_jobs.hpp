#pragma once
// The frequency loop of an execution: per frequency it steps the frequency, scales the
// geometry to wavelengths, runs the loading, ground and matrix stages as far as the
// execution stage asks, and the solution. A new sweep of several frequencies may be split
// over up to job_count threads, each computing a contiguous share on its own copy of the
// run state with its listing held in memory; the texts are appended in frequency order, so
// the listing, the status and the state after the sweep are those of the unsplit run.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// The per-frequency stages before the solution (structure loading, ground set-up, fill and
// factorisation), and the set-up of the matrix blocks for a new structure.
class FrequencyStages {
  public:
    virtual ~FrequencyStages() = default;
    virtual void set_up_matrix(RunState& state) const = 0;    // execution stage 1
    virtual void load_structure(RunState& state) const = 0;   // stage <= 2
    virtual void set_up_ground(RunState& state) const = 0;    // stage <= 2
    virtual void fill_and_factor(RunState& state) const = 0;  // stage <= 2
};

// The loading, ground and matrix stages of the solver.
const FrequencyStages& standard_frequency_stages();

// Runs the execution from `stage` on.
void run_sweep(RunState& state, int stage, const FrequencyStages& stages);

// The frequency `steps` sweep steps after frequency_mhz.
real step_frequency(const RunSettings& settings, real frequency_mhz, int steps);

}  // namespace qir2c::QIR2C_BUILD
