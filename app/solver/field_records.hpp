#pragma once
// Records that carry one source element and the fields it produces between the matrix fill,
// the point-field routines and their callers. A source segment's current is written
// I(s) = A + B sin(k s) + C cos(k s) (s from the centre, k = 2 pi per wavelength); each record
// holds the field of the three parts separately so that one kernel evaluation serves every
// basis function that overlaps the source segment. All lengths are in wavelengths.

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

// The source segment (or, for the patch routines, the source patch) whose field is evaluated.
struct SourceSegment {
    real length = 0;  // segment length; for a patch source its area
    real radius = 0;
    real x = 0, y = 0, z = 0;              // centre (or the chosen point of the patch)
    real dir_x = 0, dir_y = 0, dir_z = 0;  // unit vector from end 1 to end 2
    int end1_kind = 0, end2_kind = 0;      // end conditions of the extended kernel (0, 1, 2)
    int ground_end = 0;                    // 1 or 2: that end lies on the ground plane
};

// Tangent vectors of a source patch and which ground pass a patch E-field call evaluates.
struct SourcePatch {
    real tan1_x = 0, tan1_y = 0, tan1_z = 0;
    real tan2_x = 0, tan2_y = 0, tan2_z = 0;
    int image_pass = 1;  // 1 direct field, 2 ground image
};

// Field of the constant, sine and cosine current parts at one point (x, y, z components).
// For a patch source the first triple belongs to the current along tangent 1 and the second
// to the current along tangent 2.
struct SegmentField {
    complex ex_const, ey_const, ez_const;
    complex ex_sin, ey_sin, ez_sin;
    complex ex_cos, ey_cos, ez_cos;
};

// Result of one (source segment, observation segment) pair of the wire-to-wire fill: the
// nine Cartesian values and their projections on the observation segment's direction.
struct FillRecord {
    complex ex_const, ey_const, ez_const;
    complex ex_sin, ey_sin, ez_sin;
    complex ex_cos, ey_cos, ez_cos;
    complex et_const, et_sin, et_cos;
};

}  // namespace qir2c::QIR2C_BUILD
