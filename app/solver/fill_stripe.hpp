#pragma once
// One stripe of the wire-to-wire fill: the field of the current source segment (constant,
// sine and cosine parts, direct and ground image) at the centres of every sixteenth
// observation segment. The 16 stripes of one source segment run concurrently; each writes
// only its own records and reads everything else, so no lock is taken and the results do
// not depend on which thread ran which stripe.

#include <cstdio>
#include <span>

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"
#include "solver/wire_geometry.hpp"

namespace qir2c::QIR2C_BUILD {

inline constexpr int kFillStripes = 16;

// The exact ground-interaction correction over a Sommerfeld ground (the seam for that
// ground model). An implementation keeps its per-evaluation state on its own stack, since
// the stripes call it concurrently.
class GroundInteraction {
public:
    virtual ~GroundInteraction() = default;
    // Adds the correction of the source's field at the centre of observation segment obs
    // (0-based) to the record; the record already holds the direct and the image field.
    virtual void add_correction(const SourceSegment& source, const WireGeometry& geometry, int obs,
                                FillRecord& record) const = 0;
};

struct StripeContext {
    std::span<FillRecord> records;  // record 0 belongs to observation segment `first`
    int first = 1, last = 0;        // 1-based, inclusive
    int source_index = 0;           // 0-based index of the source segment
    const WireGeometry* geometry = nullptr;
    const SourceSegment* source = nullptr;
    const FieldEnvironment* environment = nullptr;
    std::FILE* listing = nullptr;  // step-size warnings
};

// Field of the source at the centre of observation segment obs (0-based), with its image
// and the ground correction, projected on that segment's direction.
FillRecord segment_pair_field(const SourceSegment& source, int source_index, const WireGeometry& geometry,
                              int obs, const FieldEnvironment& environment, std::FILE* listing);

// Processes the observation segments of the context whose 0-based index is stripe mod 16.
void fill_stripe(const StripeContext& context, int stripe);

}  // namespace qir2c::QIR2C_BUILD
