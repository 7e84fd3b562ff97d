#pragma once
// Read-only view of the segment and patch arrays the field routines and the fill use, in
// wavelengths (after the per-frequency scaling). The geometry store owns the arrays; the
// view only borrows them, so the numerics can be driven by the store or by a test fixture.

#include <span>

#include "solver/geometry_store.hpp"
#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

struct WireGeometry {
    int n = 0, np = 0;                     // segments, segments of the first symmetric cell
    int m = 0, mp = 0;                     // patches, patches of the first symmetric cell
    std::span<const real> x, y, z;         // segment centres
    std::span<const real> si, bi;          // lengths, radii
    std::span<const real> cab, sab, salp;  // unit directions end 1 -> end 2
    std::span<const int> icon1, icon2;     // connection codes (n + m entries may be held)
    std::span<const real> patch_x, patch_y, patch_z, patch_area, patch_sign;
    std::span<const real> t1x, t1y, t1z, t2x, t2y, t2z;
};

inline WireGeometry view_of(const GeometryStore& g) {
    WireGeometry v;
    v.n = g.n;
    v.np = g.np;
    v.m = g.m;
    v.mp = g.mp;
    v.x = g.x;
    v.y = g.y;
    v.z = g.z;
    v.si = g.si;
    v.bi = g.bi;
    v.cab = g.cab;
    v.sab = g.sab;
    v.salp = g.salp;
    v.icon1 = g.icon1;
    v.icon2 = g.icon2;
    v.patch_x = g.patch_x;
    v.patch_y = g.patch_y;
    v.patch_z = g.patch_z;
    v.patch_area = g.patch_area;
    v.patch_sign = g.patch_sign;
    v.t1x = g.t1x;
    v.t1y = g.t1y;
    v.t1z = g.t1z;
    v.t2x = g.t2x;
    v.t2y = g.t2y;
    v.t2z = g.t2z;
    return v;
}

}  // namespace qir2c::QIR2C_BUILD
