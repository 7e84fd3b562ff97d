// Physics checks of the wire kernels and of the field of one segment pair: symmetry of the
// current parts, the analytic self-term correction, thin-wire against extended kernel and
// against the lumped element, reciprocity, and the image of perfect and reflecting ground.
#include "solver/wire_kernels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "segment_columns.hpp"
#include "solver/fill_stripe.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

real rel(const complex& a, const complex& b) {
    const real scale = std::max(cabs(a), cabs(b));
    return scale == 0 ? real(0) : cabs(a - b) / scale;
}

TEST(WireKernels, PartsHaveTheParityOfTheirCurrents) {
    // Even currents (constant, cosine) give an even axial and an odd radial field along the
    // axis; the odd sine current the reverse.
    for (const real zp : {real(0.004), real(0.03), real(0.2)}) {
        const KernelFields up = thin_wire_kernel(1, 0.05, zp, 0.01, nullptr);
        const KernelFields down = thin_wire_kernel(1, 0.05, -zp, 0.01, nullptr);
        EXPECT_LT(rel(up.ezk, down.ezk), 1e-6) << zp;
        EXPECT_LT(rel(up.ezc, down.ezc), 1e-12) << zp;
        EXPECT_LT(rel(up.ezs, -down.ezs), 1e-12) << zp;
        EXPECT_LT(rel(up.erk, -down.erk), 1e-12) << zp;
        EXPECT_LT(rel(up.erc, -down.erc), 1e-12) << zp;
        EXPECT_LT(rel(up.ers, down.ers), 1e-12) << zp;
    }
}

TEST(WireKernels, SelfTermCorrectionMatchesTheDirectIntegral) {
    // The self term integrates half the segment with the 1/d singularity taken out and put
    // back analytically; integrating the whole segment directly must give the same field.
    for (const real radius : {real(1e-3), real(1e-4)}) {
        const KernelFields self = thin_wire_kernel(0, 0.04, 0, radius, nullptr);
        const KernelFields direct = thin_wire_kernel(1, 0.04, 0, radius, nullptr);
        EXPECT_LT(rel(self.ezk, direct.ezk), 1e-4) << radius;
    }
}

TEST(WireKernels, ExtendedKernelAgreesWithThinWireForAThinWire) {
    // The extended terms are of order (k a)^2: negligible for a very thin source seen from
    // well outside it, with both ends of the extended form and with thin-wire end terms.
    struct Case {
        real zp, rho;
        int end1, end2;
    };
    for (const Case c :
         {Case{0.0, 0.02, 0, 0}, Case{0.03, 0.01, 1, 1}, Case{0.1, 0.05, 2, 0}, Case{0.0, 0.003, 2, 2}}) {
        const KernelFields thin = thin_wire_kernel(1, 0.05, c.zp, c.rho, nullptr);
        const KernelFields ext =
            extended_thin_wire_kernel(1, c.end1, c.end2, 1e-6, 0.05, c.zp, c.rho, nullptr);
        EXPECT_LT(rel(thin.ezk, ext.ezk), 1e-6);
        EXPECT_LT(rel(thin.ezs, ext.ezs), 1e-6);
        EXPECT_LT(rel(thin.ezc, ext.ezc), 1e-6);
        EXPECT_LT(rel(thin.erk, ext.erk), 1e-6);
        EXPECT_LT(rel(thin.ers, ext.ers), 1e-6);
        EXPECT_LT(rel(thin.erc, ext.erc), 1e-6);
    }
}

// One segment per entry: centre, direction (unit), length, radius.
struct Seg {
    real x, y, z, dx, dy, dz, len, radius;
};

struct PairFixture : SegmentColumns {
    explicit PairFixture(const std::vector<Seg>& segs) {
        for (const Seg& s : segs) add(s.x, s.y, s.z, s.dx, s.dy, s.dz, s.len, s.radius);
        point_geometry();
    }
    SourceSegment source(int j) const { return source_segment(j); }
    // Tangential field at segment i of a constant unit current on segment j.
    complex constant_coupling(int j, int i, const FieldEnvironment& env) const {
        return segment_pair_field(source(j), j, geometry, i, env, nullptr).et_const;
    }
};

Seg unit(real x, real y, real z, real dx, real dy, real dz, real len, real radius) {
    const real norm = std::sqrt(dx * dx + dy * dy + dz * dz);
    return {x, y, z, dx / norm, dy / norm, dz / norm, len, radius};
}

TEST(SegmentPairField, ReciprocalForArbitrarilyOrientedSegments) {
    // For short segments E_ab * len_b = E_ba * len_a (the constant-current parts act as
    // current elements), in the near kernel and in the lumped-element range alike.
    const PairFixture f({unit(0, 0, 0.5, 1, 0.3, 0.2, 0.01, 1e-6),
                         unit(0.2, 0.25, 0.61, -0.4, 1, 0.7, 0.013, 1e-6),
                         unit(1.3, -0.8, 0.9, 0.1, 0.2, 1, 0.011, 1e-6)});
    FieldEnvironment env;
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        const complex ab = f.constant_coupling(a, b, env) * f.si[b];
        const complex ba = f.constant_coupling(b, a, env) * f.si[a];
        EXPECT_LT(rel(ab, ba), 2e-3) << a << " " << b;
    }
}

TEST(SegmentPairField, LumpedElementContinuesTheKernel) {
    // Just inside and just outside the lumped-element distance the two forms agree closely
    // for a short segment.
    const PairFixture f({unit(0, 0, 0, 0, 0, 1, 0.02, 1e-4), unit(0.6, 0.1, 0.3, 0.3, 0, 1, 0.02, 1e-4)});
    FieldEnvironment near, far;
    near.approximate_integration_distance = 10;
    far.approximate_integration_distance = 0.01;
    const FillRecord a = segment_pair_field(f.source(0), 0, f.geometry, 1, near, nullptr);
    const FillRecord b = segment_pair_field(f.source(0), 0, f.geometry, 1, far, nullptr);
    EXPECT_LT(rel(a.et_const, b.et_const), 1e-3);
    EXPECT_LT(rel(a.et_cos, b.et_cos), 1e-3);
}

TEST(SegmentPairField, PerfectGroundIsTheNegatedMirrorSource) {
    // Over perfect ground the image pass adds the field of the mirrored segment with its
    // direction mirrored and the current reversed.
    const Seg src = unit(0.1, -0.05, 0.3, 0.4, 0.2, 0.8, 0.03, 1e-3);
    const Seg obs = unit(0.25, 0.1, 0.12, -0.3, 1, 0.5, 0.03, 1e-3);
    const Seg mirrored = {src.x, src.y, -src.z, src.dx, src.dy, -src.dz, src.len, src.radius};
    const PairFixture with_ground({src, obs});
    const PairFixture image({mirrored, obs});
    FieldEnvironment free_space, perfect;
    perfect.ground_kind = 2;
    perfect.ground_type = 1;
    const FillRecord g =
        segment_pair_field(with_ground.source(0), 0, with_ground.geometry, 1, perfect, nullptr);
    const FillRecord d =
        segment_pair_field(with_ground.source(0), 0, with_ground.geometry, 1, free_space, nullptr);
    const FillRecord i = segment_pair_field(image.source(0), 0, image.geometry, 1, free_space, nullptr);
    EXPECT_LT(rel(g.et_const - d.et_const, -i.et_const), 1e-10);
    EXPECT_LT(rel(g.et_sin - d.et_sin, -i.et_sin), 1e-10);
    EXPECT_LT(rel(g.et_cos - d.et_cos, -i.et_cos), 1e-10);
}

TEST(SegmentPairField, ReflectingGroundTendsToPerfectGround) {
    // With the impedance ratio 0 the Fresnel coefficients are those of a perfect conductor;
    // with a finite ratio the image is weaker.
    const PairFixture f(
        {unit(0, 0, 0.2, 1, 0, 0.3, 0.04, 1e-3), unit(0.3, 0.2, 0.25, 0, 1, 0.2, 0.04, 1e-3)});
    FieldEnvironment perfect, conductor, lossy, free_space;
    perfect.ground_kind = conductor.ground_kind = lossy.ground_kind = 2;
    perfect.ground_type = 1;
    conductor.ground_zrati = 0;
    lossy.ground_zrati = real(1) / csqrt(complex(13, -6.42));
    const complex p = f.constant_coupling(0, 1, perfect);
    const complex c = f.constant_coupling(0, 1, conductor);
    const complex d = f.constant_coupling(0, 1, free_space);
    const complex l = f.constant_coupling(0, 1, lossy);
    EXPECT_LT(rel(p, c), 1e-12);
    EXPECT_LT(cabs(l - d), cabs(p - d));
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
