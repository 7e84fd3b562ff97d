#pragma once
// Finding a segment from the (tag, position) pair that cards use to address it.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// The 1-based number of the k-th segment (in store order) whose tag is `tag`; tag 0
// means absolute numbering and gives k itself, which must then lie in 1 .. n. Writes
// the data error to the listing and stops the run (-1) when there is no such segment.
int segment_by_tag(RunState& state, int tag, int k);

}  // namespace qir2c::QIR2C_BUILD
