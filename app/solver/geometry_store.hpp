#pragma once
// The structure of one deck: wire segments and surface patches held as parallel arrays
// (storage index i is segment number i + 1 in cards and in the listing), the symmetric
// cell and the connection codes of the segment ends. Geometry cards append to it, the
// connection analysis completes it, every later stage reads it.
//
// Connection codes (icon1 for end 1, icon2 for end 2): 0 free; +k / -k the end touches
// end 2 / end 1 (icon1) or end 1 / end 2 (icon2) of segment k; the segment's own number
// for an end on the ground plane; kPatchCodeBase + p for an end on the centre of patch p.

#include <vector>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

inline constexpr int kPatchCodeBase = 100000;

struct GeometryStore {
    int n = 0;      // segments
    int m = 0;      // patches
    int np = 0;     // segments of the first symmetric cell
    int mp = 0;     // patches of the first symmetric cell
    int ipsym = 0;  // 0 none, -1 rotation about Z, 1 planes, 2 planes including XY
    int neq = 0;    // n + 2m
    int npeq = 0;   // np + 2mp

    // Segments. x, y, z hold end 1 while the geometry is read and the segment centre
    // once the segmentation listing has been written.
    std::vector<real> x, y, z, x2, y2, z2, bi;
    std::vector<int> itag;
    std::vector<real> si, cab, sab, salp;  // length and unit direction, set at GE
    std::vector<int> icon1, icon2;

    // Patches: centre, unit tangents (t2 = N x t1), area and the sign of the normal.
    std::vector<real> patch_x, patch_y, patch_z;
    std::vector<real> t1x, t1y, t1z, t2x, t2y, t2z;
    std::vector<real> patch_area, patch_sign;

    // Resize the segment (or patch) arrays to `count` entries, keeping their contents, and
    // set n (or m). The caller has checked that the count is allowed (RunState).
    void resize_segments(int count);
    void resize_patches(int count);
    // Inserts `count` zeroed patches before index `at` (0-based); m grows by count.
    void insert_patches(int at, int count);
    // Empties every array and sets every count to 0.
    void clear() { *this = GeometryStore{}; }
};

}  // namespace qir2c::QIR2C_BUILD
