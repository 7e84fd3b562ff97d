#pragma once
// The field of one source segment at a point in the segment's own axial and radial
// components, with the kernel chosen as the fill and the point-field routines both choose
// it: a lumped current element at the centre beyond the approximation distance, the
// extended or the thin-wire kernel closer in. Also the point's coordinates relative to the
// segment axis that the choice and the kernels need. Lengths in wavelengths.

#include <cstdio>

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"
#include "solver/precision.hpp"
#include "solver/wire_kernels.hpp"

namespace qir2c::QIR2C_BUILD {

// Point relative to a source axis through the origin with unit direction (dx, dy, dz).
struct AxisOffset {
    real zp = 0;                  // axial coordinate from the source centre
    real rh = 0;                  // radial distance, the observation wire's radius included
    real ux = 0, uy = 0, uz = 0;  // unit radial direction (0 on the axis)
    real r = 0;                   // distance from the source centre (radius included)
};

// (xij, yij, zij): point minus source centre; radius: wire radius at the point (0 for none).
AxisOffset axis_offset(real xij, real yij, real zij, real dx, real dy, real dz, real radius);

// Kernel fields of `source` at the point `at`; ij is the kernels' self-term flag (0 only
// when the point is the source segment's own centre).
KernelFields segment_kernel_fields(const SourceSegment& source, const FieldEnvironment& env, int ij,
                                   const AxisOffset& at, std::FILE* listing);

}  // namespace qir2c::QIR2C_BUILD
