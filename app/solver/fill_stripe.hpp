#pragma once
// One stripe of the wire-to-wire fill: the field of every source segment (constant, sine
// and cosine parts, direct and ground image) at the centres of every stripes-th observation
// segment, spread at once over the source's basis functions. The stripes run concurrently;
// each writes only its own matrix columns and reads everything else, so no lock is taken
// and the results do not depend on the stripe count or on which thread ran which stripe.

#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "solver/field_environment.hpp"
#include "solver/field_records.hpp"
#include "solver/wire_geometry.hpp"

namespace qir2c::QIR2C_BUILD {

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

// One source segment: its record and its TRIO entries as matrix rows.
struct StripeSource {
    SourceSegment source;
    int index = 0;          // 0-based segment index
    std::vector<int> rows;  // 0-based unknowns of the basis functions that overlap it
    std::vector<real> const_coef, sin_coef, cos_coef;
    complex load{0, 0};  // load impedance per wavelength; subtracted in the source's own column
    bool loaded = false;
};

// The source segments filled by one parallel loop of `stripes` stripes. A stripe owns the
// matrix columns (observation segments) whose 0-based index is congruent to it mod
// `stripes`, so the stripes write disjoint columns, and each element receives its additions
// in source order exactly as a serial fill would make them.
struct StripeContext {
    int first = 1, last = 0;  // observation segments, 1-based, inclusive
    int stripes = 16;
    std::span<const StripeSource> sources;
    // Asked between groups of sources: true when the run is to stop (the stripe then
    // returns early and the caller ends the run).
    std::function<bool()> stop_requested;
    const WireGeometry* geometry = nullptr;
    const FieldEnvironment* environment = nullptr;
    complex* matrix = nullptr;  // column-major, leading dimension ld
    std::size_t ld = 0;
    std::FILE* listing = nullptr;  // step-size warnings
};

// Field of the source at the centre of observation segment obs (0-based), with its image
// and the ground correction, projected on that segment's direction.
FillRecord segment_pair_field(const SourceSegment& source, int source_index, const WireGeometry& geometry,
                              int obs, const FieldEnvironment& environment, std::FILE* listing);

// For every source of the context, the fields at the observation segments whose 0-based
// index is congruent to stripe mod context.stripes, spread over the source's basis functions.
void fill_stripe(const StripeContext& context, int stripe);

}  // namespace qir2c::QIR2C_BUILD
