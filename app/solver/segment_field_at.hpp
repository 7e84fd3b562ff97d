#pragma once
// Electric field of one source segment (constant, sine and cosine parts of its current)
// at an arbitrary point, with the field of its image when a ground plane is present,
// weighted by the ground model. The point-wise counterpart of the fill's segment pair
// field; used for the current-slope source and the near electric field.

#include <cstdio>

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"

namespace qir2c::QIR2C_BUILD {

struct GridCursor;

// self_flag is handed to the kernels as their self-term flag (0 only when the point is the
// source segment's own centre). radius: wire radius at the point (0 for none). All lengths
// in wavelengths. Over the Sommerfeld ground the exact-ground correction is added, its grid
// interpolation starting from `cursor` (the run's cursor; null for a fresh one).
SegmentField segment_field_at(const SourceSegment& source, const FieldEnvironment& env, int self_flag, real x,
                              real y, real z, real radius, std::FILE* listing, GridCursor* cursor = nullptr);

}  // namespace qir2c::QIR2C_BUILD
