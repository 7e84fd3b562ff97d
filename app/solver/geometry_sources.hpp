#pragma once
// Source records read straight from the geometry store: one segment (centre, length, radius,
// direction) or one patch (centre, area, tangents). The fill, the near fields and the
// excitation all evaluate fields of these sources; end kinds of the extended kernel are left
// to the caller, which knows whether that kernel is on.

#include <cstddef>

#include "solver/field_records.hpp"
#include "solver/geometry_store.hpp"

namespace qir2c::QIR2C_BUILD {

// Segment i (0-based) as a source, end kinds 0, with the end that stands on the ground.
inline SourceSegment segment_source_of(const GeometryStore& g, std::size_t i) {
    SourceSegment s;
    s.length = g.si[i];
    s.radius = g.bi[i];
    s.x = g.x[i];
    s.y = g.y[i];
    s.z = g.z[i];
    s.dir_x = g.cab[i];
    s.dir_y = g.sab[i];
    s.dir_z = g.salp[i];
    const int own = static_cast<int>(i) + 1;
    if (i < g.icon1.size() && g.icon1[i] == own)
        s.ground_end = 1;
    else if (i < g.icon2.size() && g.icon2[i] == own)
        s.ground_end = 2;
    return s;
}

// Patch p (0-based) as a source: s takes its centre and area (length field), the result its
// tangents, image_pass 1.
inline SourcePatch patch_source_of(const GeometryStore& g, std::size_t p, SourceSegment& s) {
    s = SourceSegment{};
    s.length = g.patch_area[p];
    s.x = g.patch_x[p];
    s.y = g.patch_y[p];
    s.z = g.patch_z[p];
    SourcePatch t;
    t.tan1_x = g.t1x[p];
    t.tan1_y = g.t1y[p];
    t.tan1_z = g.t1z[p];
    t.tan2_x = g.t2x[p];
    t.tan2_y = g.t2y[p];
    t.tan2_z = g.t2z[p];
    return t;
}

}  // namespace qir2c::QIR2C_BUILD
