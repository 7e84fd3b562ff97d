// Scaling, and moving with optional copies (GS, GM).
#include <cmath>

#include "solver/geometry_cards.hpp"
#include "solver/segment_lookup.hpp"

namespace qir2c::QIR2C_BUILD {

// Both end points and the wire radius bi of each segment, and the centres of patches, are
// multiplied by the factor. The patch tangent vectors are left alone because a uniform scale does
// not turn directions.
void card_gs(RunState& state, const GeometryCard& c) {
    GeometryStore& g = state.geometry;
    const real f = c.f[0];
    for (auto* a : {&g.x, &g.y, &g.z, &g.x2, &g.y2, &g.z2, &g.bi}) {
        for (real& v : *a) v *= f;
    }
    for (auto* a : {&g.patch_x, &g.patch_y, &g.patch_z}) {
        for (real& v : *a) v *= f;
    }
    // Area goes with the square of the length: a factor of 0.5 turns an area of 4 into 1.
    for (real& area : g.patch_area) area *= f * f;
    state.print("\n     STRUCTURE SCALED BY FACTOR: %10.5f", pd(f));
}

namespace {

// R = Rz(gamma) Ry(beta) Rx(alpha): rotate about X first, then Y, then Z.
struct Motion {
    real r[3][3];
    Vec3 shift;

    // Rotation without the shift, for directions such as patch tangents, which a translation must
    // not change.
    Vec3 rotate(Vec3 d) const {
        return {r[0][0] * d.x + r[0][1] * d.y + r[0][2] * d.z, r[1][0] * d.x + r[1][1] * d.y + r[1][2] * d.z,
                r[2][0] * d.x + r[2][1] * d.y + r[2][2] * d.z};
    }
    Vec3 move(Vec3 p) const { return rotate(p) + shift; }
};

// Angles arrive in degrees. With alpha = beta = 0 and gamma = 90, r[0][1] is -1 and r[1][0] is 1,
// so the point (1, 0, 0) goes to (0, 1, 0) before the shift is added.
Motion make_motion(const GeometryCard& c) {
    const real alpha = c.f[0] * kDegToRad, beta = c.f[1] * kDegToRad, gamma = c.f[2] * kDegToRad;
    const real ca = dcos(alpha), sa = dsin(alpha), cb = dcos(beta), sb = dsin(beta), cg = dcos(gamma),
               sg = dsin(gamma);
    Motion m{};
    m.r[0][0] = cb * cg;
    m.r[0][1] = sa * sb * cg - ca * sg;
    m.r[0][2] = ca * sb * cg + sa * sg;
    m.r[1][0] = cb * sg;
    m.r[1][1] = sa * sb * sg + ca * cg;
    m.r[1][2] = ca * sb * sg - sa * cg;
    m.r[2][0] = -sb;
    m.r[2][1] = sa * cb;
    m.r[2][2] = ca * cb;
    m.shift = {c.f[3], c.f[4], c.f[5]};
    return m;
}

// Indices are 0-based. Both ends are computed before either is stored, so from and to may be the
// same segment, as in a move without copies.
void move_segment(RunState& state, const Motion& motion, int from, int to, int tag_increment) {
    GeometryStore& g = state.geometry;
    const Vec3 a = motion.move(end1(g, from));
    const Vec3 b = motion.move(end2(g, from));
    set_end1(g, to, a);
    set_end2(g, to, b);
    g.bi[static_cast<std::size_t>(to)] = g.bi[static_cast<std::size_t>(from)];
    g.itag[static_cast<std::size_t>(to)] =
        copied_tag(state, g.itag[static_cast<std::size_t>(from)], tag_increment);
}

// Results are held in locals until all three vectors are done, which makes from == to valid here
// as well.
void move_patch(GeometryStore& g, const Motion& motion, int from, int to) {
    const auto f = static_cast<std::size_t>(from);
    const auto t = static_cast<std::size_t>(to);
    const Vec3 centre = motion.move({g.patch_x[f], g.patch_y[f], g.patch_z[f]});
    const Vec3 t1 = motion.rotate({g.t1x[f], g.t1y[f], g.t1z[f]});
    const Vec3 t2 = motion.rotate({g.t2x[f], g.t2y[f], g.t2z[f]});
    g.patch_x[t] = centre.x, g.patch_y[t] = centre.y, g.patch_z[t] = centre.z;
    g.t1x[t] = t1.x, g.t1y[t] = t1.y, g.t1z[t] = t1.z;
    g.t2x[t] = t2.x, g.t2y[t] = t2.y, g.t2z[t] = t2.z;
    g.patch_area[t] = g.patch_area[f];
    g.patch_sign[t] = g.patch_sign[f];
}

}  // namespace

void card_gm(RunState& state, const GeometryCard& c) {
    GeometryStore& g = state.geometry;
    state.print(
        "\n     THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS:\n   %3d %5d %10.5f %10.5f %10.5f %10.5f "
        "%10.5f %10.5f "
        "%10.5f",
        c.i1, c.i2, pd(c.f[0]), pd(c.f[1]), pd(c.f[2]), pd(c.f[3]), pd(c.f[4]), pd(c.f[5]), pd(c.f[6]));
    const int copies = c.i2;
    require_count(state, copies, 0);
    // Absolute values are summed so that opposite angles cannot cancel: 10 and -10 degrees give
    // about 0.35 rad, not 0. The Z angle is left out on purpose.
    const long double tilt = std::fabs(static_cast<long double>(c.f[0] * kDegToRad)) +
                             std::fabs(static_cast<long double>(c.f[1] * kDegToRad));
    // A rotation about X or Y spoils the symmetry; |ipsym| >= 3 marks that (kept bounded).
    if (tilt > 1e-10L && std::abs(g.ipsym) < 1'000'000) g.ipsym *= 3;
    const Motion motion = make_motion(c);
    const int passes = copies == 0 ? 1 : copies;

    int first = 1;
    if (g.n >= 1) {
        const real rounded = c.f[6] + real(0.5);
        // Adding 0.5 and truncating makes 2.9999 read as tag 3. A value too large for int, or a
        // NaN, fails the comparison and becomes 0 instead of reaching an undefined conversion.
        const int its = std::fabs(rounded) < real(2e9) ? static_cast<int>(rounded) : 0;
        // Segment numbers are 1-based here; a lookup result below 1 is raised to 1, so the whole
        // wire structure moves.
        first = std::max(1, segment_by_tag(state, its, 1));
        const int moved = g.n - first + 1;
        if (copies == 0) {
            for (int i = first - 1; i < g.n; ++i) move_segment(state, motion, i, i, c.i1);
        } else {
            // The total is formed in 64 bits so that a large copy count cannot overflow before
            // grow_segments sees it. The loop below relies on g.n being the enlarged count
            // afterwards.
            grow_segments(state, static_cast<std::int64_t>(g.n) + static_cast<std::int64_t>(moved) * copies);
            int source = first - 1;
            // With 10 segments, first = 4 and 2 copies, moved is 7 and g.n becomes 24. Writing
            // then starts at index 24 - 14 = 10: pass 0 fills 10 to 16 from 3 to 9, and pass 1
            // fills 17 to 23 from 10 to 16.
            for (int pass = 0, written = g.n - moved * copies; pass < passes; ++pass) {
                for (int k = 0; k < moved; ++k) move_segment(state, motion, source + k, written + k, c.i1);
                // The next pass starts from the copy just written, so the motion accumulates:
                // three copies at 30 degrees stand at 30, 60 and 90.
                source = written;
                written += moved;
            }
        }
    }
    // Patches carry no tag, so the starting segment has no effect on them and all of them move.
    if (g.m >= 1) {
        const int count = g.m;
        if (copies == 0) {
            for (int p = 0; p < count; ++p) move_patch(g, motion, p, p);
        } else {
            grow_patches(state, static_cast<std::int64_t>(count) * (static_cast<std::int64_t>(copies) + 1));
            int source = 0;
            for (int pass = 0, written = count; pass < passes; ++pass) {
                for (int k = 0; k < count; ++k) move_patch(g, motion, source + k, written + k);
                source = written;
                written += count;
            }
        }
    }
    // Copies or a partial move leave no symmetric sections to rely on, so the whole structure
    // becomes one section. Moving everything in place keeps the section counts.
    if (copies != 0 || first != 1) {
        g.np = g.n;
        g.mp = g.m;
        g.ipsym = 0;
    }
}

}  // namespace qir2c::QIR2C_BUILD
