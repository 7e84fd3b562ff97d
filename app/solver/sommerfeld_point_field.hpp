#pragma once
// The Sommerfeld ground correction of the field of a segment at an arbitrary point, for the
// field routines that run on the run's own thread (current-slope sources, near fields). They
// share one interpolation cursor per run, so successive points along a wire reuse the grid
// block they last interpolated in, as the fill does within one source segment.

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"

namespace qir2c::QIR2C_BUILD {

struct GridCursor;

// Adds the exact-ground correction to `field` (the direct and weighted image field of the
// source at the point) when the environment's ground is the Sommerfeld ground; does nothing
// otherwise. cursor may be null (an empty cursor is then used for this call alone).
void add_sommerfeld_point_correction(SegmentField& field, const SourceSegment& source,
                                     const FieldEnvironment& env, real x, real y, real z, real radius,
                                     GridCursor* cursor);

}  // namespace qir2c::QIR2C_BUILD
