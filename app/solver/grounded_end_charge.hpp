#pragma once
// The kernels give each current part the field of the point charges its current leaves at
// the segment's two ends. At an end on the ground plane the current does not end: it flows
// on into the ground, and the image's charge at the same point is what removes the wire's.
// Over a perfect ground the image pass cancels the two exactly; over a finite ground the
// reflection coefficients (or the quasi-static image weight) would leave a spurious charge
// at the foot of the wire. These routines give that end-charge field so the image pass can
// cancel it in full whatever the ground. Lengths in wavelengths.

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
