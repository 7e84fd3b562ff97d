// Surface patches: one patch of a given shape (SP with its SC corners) or a grid of
// rectangular patches (SM with its SC corner).
#include <cmath>

#include "solver/geometry_cards.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// The values follow the shape number of the card plus one, and add_patch tests for an arbitrary
// patch with shape < kRectangle, so the order matters.
enum PatchShape { kArbitrary = 1, kRectangle = 2, kTriangle = 3, kQuadrilateral = 4 };

[[noreturn]] void patch_data_error(RunState& state) {
    state.print("\n  PATCH DATA ERROR");
    state.stop(-1);
}

// The slot must exist already, so grow_patches comes first. The normal is not stored: callers pass
// t2 = normal x t1 with unit vectors, which makes it recoverable as t1 x t2.
void set_patch(GeometryStore& g, int index, Vec3 centre, real area, Vec3 t1, Vec3 t2) {
    const auto p = static_cast<std::size_t>(index);
    g.patch_x[p] = centre.x, g.patch_y[p] = centre.y, g.patch_z[p] = centre.z;
    g.t1x[p] = t1.x, g.t1y[p] = t1.y, g.t1z[p] = t1.z;
    g.t2x[p] = t2.x, g.t2y[p] = t2.y, g.t2z[p] = t2.z;
    g.patch_area[p] = area;
    g.patch_sign[p] = 1;
}

// corners: P1 .. P4, or for an arbitrary patch the centre in [0], (elevation, azimuth
// in radians, area) in [1].
void add_patch(RunState& state, int nx, int k, const Vec3 (&r)[4]) {
    GeometryStore& g = state.geometry;
    // With nx of 1 or more this is a grid of nx by k rectangles; with nx = 0 it is one patch and k
    // is its shape. New patches are stored from the old patch count onwards.
    const int shape = nx >= 1 ? kRectangle : k;
    const int first = g.m;
    Vec3 centre, normal, t1;
    real area = 0;
    if (shape < kRectangle) {
        centre = r[0];
        const real elevation = r[1].x, azimuth = r[1].y;
        area = r[1].z;
        normal = {dcos(elevation) * dcos(azimuth), dcos(elevation) * dsin(azimuth), dsin(elevation)};
        // The first tangent is horizontal, at right angles to the normal. For a normal within
        // about 1e-6 of vertical that direction is undefined and the division would blow up, so
        // the x axis is taken. Elevation 0 and azimuth 0 give the normal (1,0,0) and the tangent
        // (0,1,0).
        const real w = dsqrt(normal.x * normal.x + normal.y * normal.y);
        t1 = w >= real(1e-6) ? Vec3{-normal.y / w, normal.x / w, 0} : Vec3{1, 0, 0};
    } else {
        Vec3 s1 = r[1] - r[0];
        Vec3 s2 = r[2] - r[1];
        if (nx >= 1) {
            // For a grid the sides shrink to those of one cell, so the area and centre computed
            // below belong to the first cell.
            s1 = s1 / real(nx);
            s2 = s2 / real(k);
        }
        const Vec3 n1 = cross(s1, s2);
        const real a1 = norm(n1);
        normal = n1 / a1;
        t1 = s1 / norm(s1);
        if (shape == kQuadrilateral) {
            // The quadrilateral is split into the triangles P1 P2 P3 and P1 P3 P4. a1 and a2 are
            // twice their areas; the factor cancels in the weighted centroid and is taken out of
            // the area. The cosine limit of 0.9998 lets the two normals differ by about 1.1
            // degrees.
            const Vec3 n2 = cross(r[2] - r[0], r[3] - r[0]);
            const real a2 = norm(n2);
            centre = ((r[0] + r[1] + r[2]) * a1 + (r[0] + r[2] + r[3]) * a2) / (3 * (a1 + a2));
            area = (a1 + a2) / 2;
            // Also refuses degenerate corners, whose cosine is not a number.
            if (!(dot(normal, n2) / a2 > real(0.9998))) {
                state.print("\n  ERROR -- CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE");
                state.stop(-1);
            }
        } else if (shape == kRectangle) {
            centre = r[0] + (s1 + s2) / 2;
            area = a1;
        } else {
            centre = (r[0] + r[1] + r[2]) / 3;
            area = a1 / 2;
        }
        if (nx >= 1) {
            const Vec3 t2 = cross(normal, t1);
            // The product is formed in 64 bits so that a large grid cannot overflow int before
            // grow_patches sees the count.
            grow_patches(state, static_cast<std::int64_t>(first) + static_cast<std::int64_t>(nx) * k);
            for (int row = 0; row < k; ++row) {
                for (int col = 0; col < nx; ++col) {
                    // Cells run along the first side fastest. With s1 = (1,0,0) and s2 = (0,1,0)
                    // the first centre is (0.5,0.5,0) and the next in the row (1.5,0.5,0).
                    set_patch(g, first + row * nx + col, centre + s1 * real(col) + s2 * real(row), area, t1,
                              t2);
                }
            }
            // The symmetric cell becomes the whole structure, since added patches do not follow
            // any symmetry set up earlier.
            g.np = g.n;
            g.mp = g.m;
            g.ipsym = 0;
            return;
        }
    }
    grow_patches(state, static_cast<std::int64_t>(first) + 1);
    set_patch(g, first, centre, area, t1, cross(normal, t1));
    g.np = g.n;
    g.mp = g.m;
    g.ipsym = 0;
}

// Reads the SC card that carries corner 3 (and corner 4 unless it is computed).
GeometryCard read_corner_card(RunState& state, Vec3& c3, Vec3& c4, bool computed_c4, Vec3 c1, Vec3 c2) {
    // The card is listed before its name is known to be SC; the caller checks that on the returned
    // card.
    const GeometryCard sc = readgm(state);
    c3 = {sc.f[0], sc.f[1], sc.f[2]};
    // The computed corner completes a parallelogram: (0,0,0), (1,0,0) and (1,2,0) give (0,2,0).
    c4 = computed_c4 ? c1 + c3 - c2 : Vec3{sc.f[3], sc.f[4], sc.f[5]};
    state.print("\n      %11.5f %11.5f %11.5f %11.5f %11.5f %11.5f", pd(c3.x), pd(c3.y), pd(c3.z), pd(c4.x),
                pd(c4.y), pd(c4.z));
    return sc;
}

}  // namespace

void card_sp(RunState& state, const GeometryCard& c) {
    const int ns = c.i2;
    // Shapes 0 to 3 only: the shape also picks the listing letter.
    if (c.i1 != 0 || ns < 0 || ns > 3) patch_data_error(state);
    state.print("\n %5d%c %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f", state.geometry.m + 1, "PRTQ"[ns],
                pd(c.f[0]), pd(c.f[1]), pd(c.f[2]), pd(c.f[3]), pd(c.f[4]), pd(c.f[5]));
    const Vec3 c1{c.f[0], c.f[1], c.f[2]};
    const Vec3 c2{c.f[3], c.f[4], c.f[5]};
    // An arbitrary patch is complete on this card: a centre, two angles in degrees and an area. No
    // SC card is read for it, so the next card stays in place for the caller.
    if (ns < 1) {
        const Vec3 arbitrary[4] = {c1, {c.f[3] * kDegToRad, c.f[4] * kDegToRad, c.f[5]}, {}, {}};
        add_patch(state, 0, ns + 1, arbitrary);
        return;
    }
    Vec3 c3, c4;
    // Only the rectangle has its fourth corner computed. A triangle takes the values on the card
    // into c4, where they are listed but do not enter the patch.
    const GeometryCard sc = read_corner_card(state, c3, c4, ns == 1, c1, c2);
    if (!sc.is("SC")) patch_data_error(state);
    const Vec3 corners[4] = {c1, c2, c3, c4};
    add_patch(state, 0, ns + 1, corners);
}

void card_sm(RunState& state, const GeometryCard& c) {
    const int nx = c.i1, ny = c.i2;
    state.print("\n %5d%c %10.5f %11.5f %11.5f %11.5f %11.5f %11.5f     SURFACE - %d BY %d PATCHES",
                state.geometry.m + 1, 'R', pd(c.f[0]), pd(c.f[1]), pd(c.f[2]), pd(c.f[3]), pd(c.f[4]),
                pd(c.f[5]), nx, ny);
    // A zero nx must stop here, because add_patch would take it for a single patch and read ny as
    // its shape. The element count is then checked in 64 bits before the second card is read.
    if (nx < 1 || ny < 1) patch_data_error(state);
    state.check_element_count(static_cast<std::int64_t>(nx) * ny);
    const Vec3 c1{c.f[0], c.f[1], c.f[2]};
    const Vec3 c2{c.f[3], c.f[4], c.f[5]};
    Vec3 c3, c4;
    const GeometryCard sc = read_corner_card(state, c3, c4, true, c1, c2);
    if (!sc.is("SC")) patch_data_error(state);
    const Vec3 corners[4] = {c1, c2, c3, c4};
    add_patch(state, nx, ny, corners);
}

}  // namespace qir2c::QIR2C_BUILD
