#pragma once
// The kernels give each current part the field of the point charges its current leaves at
// the segment's two ends. In the direct field the charges of two segments meeting at a
// junction cancel; the image pass must cancel them too. Over a reflection-coefficient ground
// each segment's image is reflected with the coefficients of its own centre, which would
// leave a charge at every junction of a wire that sees its image at changing angles, so the
// end charges are reflected with the coefficients of the end point instead. At an end on the
// ground the current does not end but flows on into the ground (into the image), and the
// image's charge there removes the wire's in full whatever the ground. This routine gives
// the end-charge field the image pass treats that way. Lengths in wavelengths.

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"
#include "solver/precision.hpp"
#include "solver/segment_kernel_fields.hpp"

namespace qir2c::QIR2C_BUILD {

// Cartesian field of the constant, sine and cosine parts' point charges at end `end` (1 or 2)
// of a source segment centred at the origin of `at`, with axis direction (dx, dy, dz).
struct EndChargeField {
    complex x[3], y[3], z[3];
};
EndChargeField end_charge_field(const SourceSegment& src, int end, const AxisOffset& at, real dx, real dy,
                                real dz);

}  // namespace qir2c::QIR2C_BUILD
