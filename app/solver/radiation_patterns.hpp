#pragma once
// The pattern section of a solution: FAR FIELD GROUND PARAMETERS, the RADIATION PATTERNS
// table (or RADIATED FIELDS NEAR GROUND), the average power gain and the NORMALIZED GAIN
// table, with the pattern records of the plot file. The far-field points are computed in
// stripes on the thread pool and printed (gathered, plotted) in grid order afterwards, so
// the listing does not depend on the scheduling; near-ground fields run in order.

#include "solver/far_field.hpp"
#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Stripes of a pattern's points: many per pool thread, so that none waits long at the end.
std::size_t pattern_stripes(std::size_t points);

// The context far_field needs for the structure and settings of the run state.
FarFieldContext far_field_context(const RunState& state);

void list_radiation_patterns(RunState& state);

}  // namespace qir2c::QIR2C_BUILD
