#pragma once
// The pattern section of a solution: FAR FIELD GROUND PARAMETERS, the RADIATION PATTERNS
// table (or RADIATED FIELDS NEAR GROUND), the average power gain and the NORMALIZED GAIN
// table, with the pattern records of the plot file. Without normalisation, near-ground mode
// or plot output the rows are computed in 16 stripes on the thread pool and printed in
// grid order afterwards, so the listing does not depend on the scheduling.

#include "solver/far_field.hpp"
#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

inline constexpr int kPatternStripes = 16;

// The context far_field needs for the structure and settings of the run state.
FarFieldContext far_field_context(const RunState& state);

void list_radiation_patterns(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
