#pragma once
// Point-field routines that complete the thin-wire kernels for structures with patches:
// the magnetic field of a source segment, and the electric and magnetic fields of a source
// patch treated as a current element of the patch's area, each with its ground image
// (perfect ground: sign change of the mirrored source; finite ground: Fresnel coefficients).
// The source records are read-only; the result goes to the SegmentField passed in.

#include <cstdio>

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"

namespace qir2c::QIR2C_BUILD {

// H of the segment's constant, sine and cosine parts at (x, y, z), a point on a wire of the
// given radius (0 for a patch or a free point), with the image when there is a ground.
SegmentField segment_h_field_at(const SourceSegment& source, const FieldEnvironment& env, real x, real y,
                                real z, real radius, std::FILE* listing);

// E of the patch's two current components (first and second triple) for the pass selected
// by patch.image_pass; the third triple of `field` is left as it is. source.length holds the
// patch area and source.x, y, z the source point.
void patch_e_field_at(const SourceSegment& source, const SourcePatch& patch, const FieldEnvironment& env,
                      real x, real y, real z, SegmentField& field);

// H of the patch's two current components, direct field plus image, in one call (the third
// triple receives scratch values).
void patch_h_field_at(const SourceSegment& source, const SourcePatch& patch, const FieldEnvironment& env,
                      real x, real y, real z, SegmentField& field);

}  // namespace qir2c::QIR2C_BUILD
