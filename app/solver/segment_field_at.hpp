#pragma once
// Electric field of one source segment (constant, sine and cosine parts of its current)
// at an arbitrary point, with the field of its image when a ground plane is present,
// weighted by the ground model. The point-wise counterpart of the fill's segment pair
// field; used for the current-slope source and the near electric field.

#include <cstdio>

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"
#include "solver/ground_grid_interpolation.hpp"

namespace qir2c::QIR2C_BUILD {

// self_flag is handed to the kernels as their self-term flag (0 only when the point is the
// source segment's own centre). radius: wire radius at the point (0 for none). All lengths
// in wavelengths. Over the Sommerfeld ground the environment's ground interaction adds its
// correction; its grid interpolation starts from `cursor` (the run's own, on the run's
// thread) when one is given.
SegmentField segment_field_at(const SourceSegment& source, const FieldEnvironment& env, int self_flag, real x,
                              real y, real z, real radius, std::FILE* listing, GridCursor* cursor = nullptr);

}  // namespace qir2c::QIR2C_BUILD
