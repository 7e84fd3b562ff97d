// Seam to the Sommerfeld ground grids. Until the grid module is linked in, a deck that asks
// for the Sommerfeld ground ends with a clear data error instead of computing without it.
#include "solver/ground_setup.hpp"

namespace qir2c::QIR2C_BUILD {

complex sommerfeld_grid_epscf(RunState& state) {
    state.print("\n  SOMMERFELD GROUND GRIDS ARE NOT AVAILABLE - USE GN 0 (REFLECTION COEFFICIENT GROUND)");
    state.stop(-1);
}

}  // namespace qir2c::QIR2C_BUILD
