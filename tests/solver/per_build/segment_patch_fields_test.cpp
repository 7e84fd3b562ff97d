// Point-field routines of segments and patches against closed forms: Biot-Savart for the
// segment's constant current close by, the patch current element against a wire current
// element of the same moment, and image theory over perfect ground.
#include "solver/segment_patch_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "solver/fill_stripe.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

real rel(const complex& a, const complex& b) {
    const real scale = std::max(cabs(a), cabs(b));
    return scale == 0 ? real(0) : cabs(a - b) / scale;
}

SourceSegment vertical_segment(real z, real length) {
    SourceSegment s;
    s.length = length;
    s.radius = 1e-4;
    s.z = z;
    s.dir_z = 1;
    return s;
}

TEST(SegmentHField, ConstantCurrentFollowsBiotSavartCloseBy) {
    // A short segment along z, the point at distance rho in x: H along +y (right-hand rule)
    // of magnitude s / (4 pi rho sqrt((s/2)^2 + rho^2)) for unit current; the cosine part,
    // nearly constant over a short segment, nearly the same; the odd sine part none at z = 0.
    const real s = 0.01;
    FieldEnvironment env;
    for (const real rho : {real(0.001), real(0.004)}) {
        const SegmentField h = segment_h_field_at(vertical_segment(0, s), env, rho, 0, 0, 0, nullptr);
        const real want = s / (4 * kPi * rho * std::sqrt(s * s / 4 + rho * rho));
        EXPECT_LT(rel(h.ey_const, complex(want, 0)), 2e-3) << rho;
        EXPECT_LT(cabs(h.ex_const) + cabs(h.ez_const), 1e-9 * want);
        EXPECT_LT(rel(h.ey_cos, h.ey_const), 2e-3);
        EXPECT_LT(cabs(h.ey_sin), 1e-9 * want);
    }
}

TEST(SegmentHField, PerfectGroundAddsTheMirroredReversedSource) {
    const SourceSegment src = [] {
        SourceSegment s;
        s.length = 0.03;
        s.x = 0.05;
        s.z = 0.2;
        s.dir_x = 0.6;
        s.dir_z = 0.8;
        return s;
    }();
    SourceSegment mirrored = src;
    mirrored.z = -src.z;
    mirrored.dir_z = -src.dir_z;
    FieldEnvironment free_space, perfect;
    perfect.ground_kind = 2;
    perfect.ground_type = 1;
    const SegmentField g = segment_h_field_at(src, perfect, 0.2, 0.1, 0.15, 0, nullptr);
    const SegmentField d = segment_h_field_at(src, free_space, 0.2, 0.1, 0.15, 0, nullptr);
    const SegmentField i = segment_h_field_at(mirrored, free_space, 0.2, 0.1, 0.15, 0, nullptr);
    EXPECT_LT(rel(g.ex_const - d.ex_const, -i.ex_const), 1e-12);
    EXPECT_LT(rel(g.ey_sin - d.ey_sin, -i.ey_sin), 1e-12);
    EXPECT_LT(rel(g.ez_cos - d.ez_cos, -i.ez_cos), 1e-12);
}

TEST(PatchFields, PatchElementMatchesAWireElementOfTheSameMoment) {
    // A patch of area A with unit surface current along tangent 1 is a current element of
    // moment A: its E field at a distant point equals that of a short wire of length A along
    // tangent 1 (lumped-element form); its H field near by is Biot-Savart's A (t x r) / (4 pi r^3).
    const real area = 0.0004;
    SourceSegment src;
    src.length = area;
    SourcePatch patch;
    patch.tan1_x = 1;
    patch.tan2_y = 1;
    FieldEnvironment env;
    env.approximate_integration_distance = 0;  // lumped element at any distance
    const real px = 0.3, py = 0.4, pz = 0.5;
    SegmentField e{};
    patch_e_field_at(src, patch, env, px, py, pz, e);

    // The wire element as a fill pair: observation segments along x, y and z at the point.
    std::vector<real> x{0, px, px, px}, y{0, py, py, py}, z{0, pz, pz, pz}, si{area, 0.01, 0.01, 0.01},
        bi{1e-9, 1e-9, 1e-9, 1e-9}, cab{1, 1, 0, 0}, sab{0, 0, 1, 0}, salp{0, 0, 0, 1};
    WireGeometry g;
    g.n = g.np = 4;
    g.x = x, g.y = y, g.z = z, g.si = si, g.bi = bi, g.cab = cab, g.sab = sab, g.salp = salp;
    SourceSegment wire;
    wire.length = area;
    wire.dir_x = 1;
    const complex ex = segment_pair_field(wire, 0, g, 1, env, nullptr).et_const;
    const complex ey = segment_pair_field(wire, 0, g, 2, env, nullptr).et_const;
    const complex ez = segment_pair_field(wire, 0, g, 3, env, nullptr).et_const;
    EXPECT_LT(rel(e.ex_const, ex), 1e-6);
    EXPECT_LT(rel(e.ey_const, ey), 1e-6);
    EXPECT_LT(rel(e.ez_const, ez), 1e-6);

    SegmentField h{};
    const real r = 0.002;
    patch_h_field_at(src, patch, env, 0, 0, r, h);  // above the patch: t1 x z = -y
    EXPECT_LT(rel(h.ey_const, complex(-area / (4 * kPi * r * r), 0)), 1e-3);
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
