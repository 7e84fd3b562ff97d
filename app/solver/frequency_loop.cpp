#include "solver/frequency_loop.hpp"

namespace qir2c::QIR2C_BUILD {

void run_frequency_loop(RunState& /*state*/, int /*stage*/) {}

}  // namespace qir2c::QIR2C_BUILD
