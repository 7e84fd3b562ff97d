#pragma once
// The right-hand side of the structure equations for the excitation in force: applied-field
// and current-slope voltage sources, an incident plane wave (linear or elliptic, with its
// ground reflection), or an elementary current source; and the EXCITATION listing lines.

#include "solver/field_records.hpp"
#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Polarisation word of an excitation type (1 LINEAR, 2 RIGHT, 3 LEFT, 4 empty).
const char* polarisation_name(int excitation_type);

// Stops the run with the segment-number data error unless 1 <= segment <= n. Source and
// port tables outlive a structure (NX), so every stage that indexes with a card's segment
// number checks it first.
void check_segment_number(RunState& state, int segment);

// Loads the source-segment record of segment j (1-based), end kinds included when the
// extended kernel is on.
SourceSegment source_segment_of(const RunState& state, int j);

// Current factor of a current-slope source of voltage v on segment s (1-based); leaves the
// segment's complete basis function in state.basis.
complex slope_current_factor(RunState& state, int s, complex v);

// Writes the EXCITATION lines and fills solution_vector (sized n + 3m) for the current
// excitation and incidence direction.
void set_up_excitation(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
