// The stages of the frequency loop before the solution: matrix set-up, structure loading,
// ground set-up, fill and factorisation.
#include "solver/frequency_jobs.hpp"
#include "solver/ground_setup.hpp"
#include "solver/impedance_loading.hpp"
#include "solver/matrix_fill.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

class StandardStages final : public FrequencyStages {
  public:
    void set_up_matrix(RunState& state) const override { matrix_setup(state); }
    void load_structure(RunState& state) const override { structure_loading(state); }
    void set_up_ground(RunState& state) const override { antenna_environment(state); }
    void fill_and_factor(RunState& state) const override { qir2c::QIR2C_BUILD::fill_and_factor(state); }
};

}  // namespace

const FrequencyStages& standard_frequency_stages() {
    static const StandardStages stages;
    return stages;
}

}  // namespace qir2c::QIR2C_BUILD
