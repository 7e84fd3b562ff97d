#pragma once
// The matrix fill driver of one frequency: builds the interaction matrix (wire-to-wire in
// 16 parallel stripes per source segment, then the wire/patch blocks and the loads),
// reduces it to symmetry modes, factors every mode block and writes MATRIX TIMING.
//
// A frequency loop calls matrix_setup once per stage-1 execution, then per filled
// frequency (geometry scaled to wavelengths): structure_loading (impedance_loading.hpp),
// antenna_environment (ground_setup.hpp) and fill_and_factor; symmetric_solve
// (lu_factor.hpp) then solves for any number of right-hand sides.
//
// Layout: neq rows (unknowns of the whole structure, section by section: the np segment
// basis functions, then two current components per patch) by npeq columns (equations of
// the first section), column-major.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Once per stage-1 execution: allocates the matrix (reusing storage of the same size),
// sets the number of symmetry modes and builds the mode transform.
void matrix_setup(RunState& state);

// Once per filled frequency, after the loading and the ground set-up. A singular mode
// block stops the run after its "PIVOT" line.
void fill_and_factor(RunState& state);

// The fill alone (no reduction, no factorisation): used by fill_and_factor and benchmarks.
void fill_matrix(RunState& state);

// Symmetry reduction of the filled matrix into mode blocks.
void reduce_to_modes(RunState& state);

// Factors every mode block; a singular block stops the run after its "PIVOT" line.
void factor_mode_blocks(RunState& state);

// Extended-kernel end kind of end 1 or 2 of segment j (1-based).
int extended_end_kind(const GeometryStore& g, int j, int end);

}  // namespace qir2c::QIR2C_BUILD
