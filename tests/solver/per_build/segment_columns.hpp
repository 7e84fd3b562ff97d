#pragma once
// Segment columns (centre, length, radius, unit direction) held by a test, the fill's
// geometry view of them and their source records: for tests that evaluate pair fields on
// a few hand-placed segments without reading geometry cards.
#include <vector>

#include "solver/field_records.hpp"
#include "solver/precision.hpp"
#include "solver/wire_geometry.hpp"

namespace qir2c::QIR2C_BUILD {

struct SegmentColumns {
    std::vector<real> x, y, z, si, bi, cab, sab, salp;
    WireGeometry geometry;

    // Appends one segment; (dx, dy, dz) must already be a unit vector.
    void add(real cx, real cy, real cz, real dx, real dy, real dz, real length, real radius) {
        x.push_back(cx);
        y.push_back(cy);
        z.push_back(cz);
        si.push_back(length);
        bi.push_back(radius);
        cab.push_back(dx);
        sab.push_back(dy);
        salp.push_back(dz);
    }

    // Points the geometry view at the columns (after the last add); every segment is in
    // the first symmetric cell. The columns must not move afterwards.
    void point_geometry() {
        geometry.n = geometry.np = static_cast<int>(x.size());
        geometry.x = x;
        geometry.y = y;
        geometry.z = z;
        geometry.si = si;
        geometry.bi = bi;
        geometry.cab = cab;
        geometry.sab = sab;
        geometry.salp = salp;
    }

    // Segment j (0-based) as a source, end kinds 0.
    SourceSegment source_segment(int j) const {
        SourceSegment s;
        s.length = si[j];
        s.radius = bi[j];
        s.x = x[j];
        s.y = y[j];
        s.z = z[j];
        s.dir_x = cab[j];
        s.dir_y = sab[j];
        s.dir_z = salp[j];
        return s;
    }
};

}  // namespace qir2c::QIR2C_BUILD
