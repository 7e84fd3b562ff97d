// Refuses transmission lines whose admittances are unbounded at the current frequency:
// sin(beta l) = 0 (zero length, both ends on coincident centres, or a whole number of
// half wavelengths) would give infinite short-circuit admittances and NaN currents.
// settlx calls it before it forms the admittances.
#pragma once

namespace qir42 {

// Stops with the SETTLX line naming the first such line.
void check_line_lengths();

}  // namespace qir42
