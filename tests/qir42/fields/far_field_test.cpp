// Far field of hand-set currents against closed forms: a short segment is a Hertzian
// dipole; its image over a perfect ground is the mirrored dipole; a finite ground of
// very high conductivity approaches the perfect one; the two forms of the current
// integral agree across their threshold; a lossy ground gives nothing below the horizon.
#include "qir42/fields/far_field.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "field_fixture.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/fields/near_fields.hpp"
#include "tests/qir42/solution/listing_capture.hpp"

namespace qir42 {
namespace {

using testing::SegmentCurrent;
// The formulas take exp(-jkr) for an outgoing wave. That fixes the signs in the dipole formula: -j
// in its factor and a positive exponent for the position of the source.
const complex kJ(0.0, 1.0);

// E(theta), E(phi) of a Hertzian dipole of moment il along d at r0 (far zone, exp(-jkr)/r left out).
void hertzian(complex k, complex eta, const double d[3], const double r0[3], complex il, double th, double ph,
              complex& et, complex& ep) {
    // These are the unit vectors along r, theta and phi. The far field has no part along r, so
    // only the other two are projected on d, which must have unit length because it is not
    // normalised here.
    const double r[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
    const double t[3] = {std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
    const double p[3] = {-std::sin(ph), std::cos(ph), 0.0};
    // A source displaced towards the observer has a shorter path, hence the phase advance by k
    // times the projection of r0 on the direction of observation.
    const complex phase = std::exp(kJ * k * (r[0] * r0[0] + r[1] * r0[1] + r[2] * r0[2]));
    const complex f = -kJ * k * eta / (4.0 * M_PI) * il * phase;
    et = f * (t[0] * d[0] + t[1] * d[1] + t[2] * d[2]);
    ep = f * (p[0] * d[0] + p[1] * d[1]);
}

// The floor keeps the quotient finite when the reference value is zero.
double rel(complex a, complex b) { return std::abs(a - b) / std::max(std::abs(b), 1e-30); }

TEST(FarField, ShortSegmentIsAHertzianDipoleInEveryDirection) {
    testing::ListingCapture listing;
    struct Case {
        double d[3], r0[3];
    } cases[] = {{{0, 0, 1}, {0, 0, 0}}, {{1, 0, 0}, {0.3, -0.2, 0.1}}, {{1, 1, 1}, {-0.4, 0.5, 0.7}}};
    for (const Case& c : cases) {
        testing::set_environment(299.8);
        // lambda / 1000: the segment differs from the point dipole by (kh)^2 / 6, 1.6e-6.
        const double len = 1e-3;
        testing::place_segments({{c.r0[0], c.r0[1], c.r0[2], c.d[0], c.d[1], c.d[2], len, 1e-5, 2.0}});
        // The third direction, (1, 1, 1), is not a unit vector, so it is normalised for the
        // reference formula.
        const double n = std::sqrt(c.d[0] * c.d[0] + c.d[1] * c.d[1] + c.d[2] * c.d[2]);
        const double d[3] = {c.d[0] / n, c.d[1] / n, c.d[2] / n};
        for (double th : {0.1, 0.7, 1.5707963, 2.4}) {
            for (double ph : {0.0, 1.0, 3.5}) {
                complex et, ep, ht, hp;
                ffld(FarFieldSources(), th, ph, et, ep);
                // The current of 2.0 is uniform along the segment, which makes the moment 2.0
                // times the length.
                hertzian(gnd.k_upper, gnd.eta_upper, d, c.r0, 2.0 * len, th, ph, ht, hp);
                // Errors are measured against both components together because one can vanish: a
                // vertical dipole has no phi component, and dividing by it alone would fail.
                const double scale = std::abs(ht) + std::abs(hp);
                EXPECT_LT(std::abs(et - ht) / scale, 1e-5) << th << " " << ph;
                EXPECT_LT(std::abs(ep - hp) / scale, 1e-5) << th << " " << ph;
            }
        }
    }
}

TEST(FarField, PatchIsACurrentElementOfItsAreaAndNearFieldAgreesFarAway) {
    testing::ListingCapture listing;
    testing::set_environment(299.8);
    alloc_model_data(2);
    auto& md = model_data;
    md.n = md.np = 0;
    md.m = md.mp = 1;
    // Patches are stored from the top of the arrays, so the first one sits at entry ld.
    const int g = md.ld;  // patch 1
    const double r0[3] = {0.2, -0.1, 0.3};
    md.x(g) = r0[0], md.y(g) = r0[1], md.z(g) = r0[2];
    md.bi(g) = md.salp(g) = 1e-4;
    // The tangents lie along x and y, so the patch is horizontal.
    md.t1x(g) = 1.0, md.t1y(g) = 0.0, md.t1z(g) = 0.0;
    md.t2x(g) = 0.0, md.t2y(g) = 1.0, md.t2z(g) = 0.0;
    alloc_crnt(1, 3);
    const complex j[3] = {complex(1.0, 0.5), complex(-0.3, 0.2), 0.0};
    // With no segments, the three Cartesian components of the patch current start at entry 1.
    for (int a = 0; a < 3; ++a) crnt_mod.cur(a + 1) = j[a];
    const double th = 0.8, ph = 2.0;
    complex et, ep;
    ffld(FarFieldSources(), th, ph, et, ep);
    complex ht = 0.0, hp = 0.0;
    // Two passes are enough because the z component of the current is zero. Each pass adds the
    // field of one axis, with the area 1e-4 times the current density as its moment.
    for (int a = 0; a < 2; ++a) {
        double d[3] = {0.0, 0.0, 0.0};
        d[a] = 1.0;
        complex t, p;
        hertzian(gnd.k_upper, gnd.eta_upper, d, r0, 1e-4 * j[a], th, ph, t, p);
        ht += t, hp += p;
    }
    // The bound is far tighter than for a segment: the patch acts as a point element, so there is
    // no error from a finite length.
    EXPECT_LT(std::abs(et - ht) / std::abs(ht), 1e-9);
    EXPECT_LT(std::abs(ep - hp) / std::abs(hp), 1e-9);
    // One pass in free space: the near field at 200 wavelengths is that far field.
    const double r = 200.0, u[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
    complex e[3];
    // The distance is taken from the origin although the patch lies about 0.37 away from it. At
    // 200 this changes amplitude and phase by roughly 0.002 each, which the bound of 0.01 allows
    // for.
    nefld(r * u[0], r * u[1], r * u[2], e[0], e[1], e[2]);
    const double tv[3] = {std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
    const complex near_t = e[0] * tv[0] + e[1] * tv[1] + e[2] * tv[2];
    // ffld leaves out exp(-jkr) / r, so the factor is put back before the comparison.
    const complex far_t = et * std::exp(-kJ * gnd.k_upper * r) / r;
    EXPECT_LT(std::abs(near_t - far_t) / std::abs(far_t), 0.01) << near_t << " " << far_t;
}

TEST(FarField, CurrentIntegralFormsAgreeAcrossTheirThreshold) {
    testing::ListingCapture listing;
    testing::set_environment(299.8);
    const double k = gnd.k_upper.real();
    // |k h| = 0.05 at length 0.1 / k: just below uses the series, just above the closed form.
    complex below[2], above[2];
    for (int side = 0; side < 2; ++side) {
        // Half of 0.0999 is 0.04995 and half of 0.1001 is 0.05005, one on each side of the
        // threshold.
        const double len = (side == 0 ? 0.0999 : 0.1001) / k;
        // Three nonzero current values are given, so no part of the integral drops out of the
        // comparison.
        testing::place_segments({{0.1, 0.2, 0.3, 1.0, 0.5, 0.2, len, 1e-5, complex(1.0, 0.5),
                                  complex(0.3, -0.2), complex(-0.4, 0.1)}});
        complex* out = side == 0 ? below : above;
        ffld(FarFieldSources(), 0.9, 0.4, out[0], out[1]);
    }
    // The segment lengths differ by 0.2 %: so do the fields, nothing more.
    EXPECT_LT(rel(below[0], above[0]), 5e-3);
    EXPECT_LT(rel(below[1], above[1]), 5e-3);
}

TEST(FarField, PerfectGroundAddsTheMirroredImageAndNothingBelow) {
    testing::ListingCapture listing;
    struct Case {
        double d[3];
        double sign_xy, sign_z;  // image current: horizontal parts reversed, vertical kept
    } cases[] = {{{0, 0, 1}, -1, 1}, {{1, 0, 0}, -1, 1}, {{0.6, 0.0, 0.8}, -1, 1}};
    for (const Case& c : cases) {
        testing::set_environment(299.8, 1);
        const double h = 0.3, len = 1e-3;
        testing::place_segments({{0.1, 0.0, h, c.d[0], c.d[1], c.d[2], len, 1e-5, 1.0}});
        // The tilted direction (0.6, 0, 0.8) already has unit length and its image current is
        // (-0.6, 0, 0.8), placed at the same x and y but at height -h.
        const double img[3] = {c.sign_xy * c.d[0], c.sign_xy * c.d[1], c.sign_z * c.d[2]};
        const double r0[3] = {0.1, 0.0, h}, r1[3] = {0.1, 0.0, -h};
        for (double th : {0.2, 1.0, 1.5707963}) {
            complex et, ep, at, ap, bt, bp;
            ffld(FarFieldSources(), th, 0.5, et, ep);
            hertzian(gnd.k_upper, gnd.eta_upper, c.d, r0, len, th, 0.5, at, ap);
            hertzian(gnd.k_upper, gnd.eta_upper, img, r1, len, th, 0.5, bt, bp);
            // The scale is the direct wave alone. Near the horizon the image of a horizontal
            // dipole cancels it, and dividing by the sum would blow up the error.
            const double scale = std::abs(at) + std::abs(ap);
            EXPECT_LT(std::abs(et - (at + bt)) / scale, 1e-5) << th;
            EXPECT_LT(std::abs(ep - (ap + bp)) / scale, 1e-5) << th;
        }
        complex et, ep;
        // An angle of 2.0 is beyond pi / 2 and so below the ground. The field there must be
        // exactly zero, not just small.
        ffld(FarFieldSources(), 2.0, 0.5, et, ep);
        EXPECT_EQ(et, complex(0.0));
        EXPECT_EQ(ep, complex(0.0));
    }
}

TEST(FarField, HighlyConductingFiniteGroundApproachesThePerfectGround) {
    testing::ListingCapture listing;
    for (const double d : {0.0, 1.0}) {  // vertical, then horizontal
        const SegmentCurrent seg{0.0, 0.0, 0.2, d, 0.0, 1.0 - d, 1e-3, 1e-5, 1.0};
        testing::set_environment(299.8, 1);
        // The same segment is placed again after each change of environment, so the two runs
        // differ only in the ground.
        testing::place_segments({seg});
        complex pt, pp;
        ffld(FarFieldSources(), 1.2, 0.3, pt, pp);
        testing::set_environment(299.8, 0, 10.0, 1e10);
        testing::place_segments({seg});
        complex ft, fp;
        ffld(FarFieldSources(), 1.2, 0.3, ft, fp);
        // The sum is needed here as well, since the vertical segment has no phi component.
        const double scale = std::abs(pt) + std::abs(pp);
        EXPECT_LT(std::abs(ft - pt) / scale, 1e-3);
        EXPECT_LT(std::abs(fp - pp) / scale, 1e-3);
    }
}

TEST(FarField, LossyGroundGivesNoFieldBelowTheHorizonAndFreeSpaceIgnoresTheGroundType) {
    testing::ListingCapture listing;
    const SegmentCurrent seg{0.0, 0.0, 0.2, 0.0, 0.0, 1.0, 1e-3, 1e-5, 1.0};
    testing::set_environment(299.8, 0, 10.0, 0.01);
    testing::place_segments({seg});
    complex et, ep;
    ffld(FarFieldSources(), 2.0, 0.3, et, ep);
    EXPECT_EQ(et, complex(0.0));
    // A nonzero field above the horizon shows that the zero before it comes from the angle and not
    // from a missing source.
    ffld(FarFieldSources(), 1.0, 0.3, et, ep);
    EXPECT_GT(std::abs(et), 0.0);
    // The same segment in free space with each ground type set: one result.
    complex ref_t, ref_p;
    for (int type : {0, 1, 2}) {
        testing::set_environment(299.8);
        // The type is overwritten after free space has been set up, to show that it has no
        // influence there.
        gnd.ground_type = type;
        testing::place_segments({seg});
        ffld(FarFieldSources(), 2.0, 0.3, et, ep);
        // Type 0 comes first in the list and supplies the reference. Exact equality is required of
        // the others, as the ground type must not enter the calculation at all.
        if (type == 0) ref_t = et, ref_p = ep;
        EXPECT_EQ(et, ref_t);
        EXPECT_EQ(ep, ref_p);
    }
}

TEST(FarField, SurfaceImpedanceOfAScreenVanishesAtItsCentre) {
    testing::ListingCapture listing;
    testing::set_environment(10.0, 0, 10.0, 0.01);
    gnd.radial_count = 30;
    gnd.radial_length = 5.0;
    gnd.radial_radius = 1e-3;
    // The start value -1 makes it visible that the call sets the type.
    int type = -1;
    complex y, z, y_far, z_far;
    zysurf(0.5, 0.0, 0.0, 1.0, type, y, z);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(z, complex(0.0));
    EXPECT_GT(std::abs(y), 1e14);
    // Position 10 lies outside the radial length of 5, so the result must equal, bit for bit, the
    // one obtained below with the radials removed.
    zysurf(0.5, 10.0, 0.0, 1.0, type, y_far, z_far);  // outside the screen: the bare ground
    gnd.radial_count = 0;
    complex y_bare, z_bare;
    zysurf(0.5, 10.0, 0.0, 1.0, type, y_bare, z_bare);
    EXPECT_EQ(y_far, y_bare);
    EXPECT_EQ(z_far, z_bare);
}

TEST(FarField, ReflectionPointMovesToTheSecondSurfaceBeyondTheCliff) {
    testing::ListingCapture listing;
    testing::set_environment(10.0, 0, 10.0, 0.01);
    gnd.second_option = 1;
    gnd.second_edge = 5.0;
    gnd.second_depth = 2.0;
    struct Case {
        // At 45 degrees the reflection point lies as far beyond the source as the source is above
        // the surface: 0 + 1 = 1 and 3.5 + 1 = 4.5 stay inside the edge at 5. From 10 it would be
        // 11, past the edge, so the surface at -2 applies and the point moves to 10 + 3 = 13.
        double xs, zs, xr, z0;
    } cases[] = {{0.0, 1.0, 1.0, 0.0}, {3.5, 1.0, 4.5, 0.0}, {10.0, 1.0, 13.0, -2.0}};
    const double s = std::sqrt(0.5);
    for (const Case& c : cases) {
        double xr, yr, z0;
        refpt1(s, 0.0, s, c.xs, 0.0, c.zs, xr, yr, z0);
        EXPECT_NEAR(xr, c.xr, 1e-12);
        EXPECT_EQ(yr, 0.0);
        // The height is one of the two surface levels and not a computed position, so it is
        // compared exactly while x gets a tolerance.
        EXPECT_EQ(z0, c.z0);
    }
}

}  // namespace
}  // namespace qir42
