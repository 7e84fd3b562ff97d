#pragma once
// Read-only view of the segment and patch arrays the field routines and the fill use, in
// wavelengths (after the per-frequency scaling). The geometry store owns the arrays; the
// view only borrows them, so the numerics can be driven by the store or by a test fixture.

#include <span>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

struct WireGeometry {
    int n = 0, np = 0;  // segments, segments of the first symmetric cell
    int m = 0, mp = 0;  // patches, patches of the first symmetric cell
    std::span<const real> x, y, z;           // segment centres
    std::span<const real> si, bi;            // lengths, radii
    std::span<const real> cab, sab, salp;    // unit directions end 1 -> end 2
    std::span<const int> icon1, icon2;       // connection codes (n + m entries may be held)
    std::span<const real> patch_x, patch_y, patch_z, patch_area, patch_sign;
    std::span<const real> t1x, t1y, t1z, t2x, t2y, t2z;
};

}  // namespace qir2c::QIR2C_BUILD
