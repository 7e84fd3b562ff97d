// Segment field with images: free space is the direct field, a perfect ground doubles
// the normal field and cancels the tangential field at the interface, a
// reflection-coefficient ground at normal incidence scales the image by RV, and a
// source and point on opposite sides stop.
#include "qir42/ground/segment_efield.hpp"

#include <gtest/gtest.h>

#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/segment_field_blocks.hpp"

namespace qir42 {
namespace {

// Drives efld through global blocks: environment sets the ground in gnd, load_segment describes
// one source segment in dataj, and efld leaves nine complex field values in dataj for comparison.
// Both blocks keep their contents between calls, so a test can change one setting and evaluate
// again. The wave number is 2 pi, so the wavelength is 1.
const complex kK(6.283185307179586, 0.0);

// The block is cleared first, so nothing from an earlier evaluation remains. The last three
// arguments are direction cosines and must form a unit vector, as 0.6, 0, 0.8 does.
void load_segment(double x, double y, double z, double ca, double sa, double sal) {
    dataj = {};
    dataj.kj = kK;
    dataj.s = 0.05;
    dataj.b = 0.001;
    dataj.xj = x;
    dataj.yj = y;
    dataj.zj = z;
    dataj.cabj = ca;
    dataj.sabj = sa;
    dataj.salpj = sal;
    dataj.end1 = 3;
    dataj.end2 = 5;
}

// Flag 1 gives free space for either type; with flag 2, type 1 is the perfect ground and type 0
// uses reflection coefficients.
void environment(int flag, int type, complex k_ground = kK) {
    conset();
    gnd = {};
    gnd.ground_flag = flag;
    gnd.ground_type = type;
    gnd.k_upper = kK;
    gnd.k_ground = k_ground;
    gnd.eta_upper = gnd.eta_ground = 376.73;
    vlcapc.capmodel = 0;
}

// Returns a copy, because the next efld call overwrites dataj. The values form three groups of x,
// y and z components.
std::vector<complex> field_at(double x, double y, double z) {
    efld(x, y, z);
    return std::vector<complex>(&dataj.exk, &dataj.exk + 9);
}

TEST(SegmentField, FreeSpaceIsTheDirectField) {
    environment(1, 0);
    load_segment(0.1, 0.2, 0.3, 0.6, 0.0, 0.8);
    const auto f = field_at(0.4, -0.1, 0.5);
    complex direct[9];
    // The point is passed relative to the segment centre: 0.4 - 0.1 = 0.3, -0.1 - 0.2 = -0.3, 0.5
    // - 0.3 = 0.2.
    efldsg(0.3, -0.3, 0.2, 0.6, 0.0, 0.8, 0.05, 0.001, 0.0, kK, 376.73, kK, 3, 5, direct);
    for (int i = 0; i < 9; ++i) EXPECT_LE(std::abs(f[i] - direct[i]), 1e-12 * std::abs(direct[i])) << i;
}

TEST(SegmentField, PerfectGroundAtTheInterface) {
    for (int vertical : {1, 0}) {
        environment(1, 1);
        if (vertical)
            load_segment(0.0, 0.0, 0.2, 0.0, 0.0, 1.0);
        else
            load_segment(0.0, 0.0, 0.2, 1.0, 0.0, 0.0);
        const auto free = field_at(0.15, 0.05, 0.0);
        // dataj still holds the same segment, so the two results differ only by the image.
        gnd.ground_flag = 2;
        const auto over = field_at(0.15, 0.05, 0.0);
        for (int p = 0; p < 3; ++p) {
            EXPECT_LT(std::abs(over[3 * p + 2] - 2.0 * free[3 * p + 2]),
                      1e-9 * std::abs(free[3 * p + 2]) + 1e-12);
            EXPECT_LT(std::abs(over[3 * p]), 1e-9 * std::abs(free[3 * p]) + 1e-12) << vertical;
            EXPECT_LT(std::abs(over[3 * p + 1]), 1e-9 * std::abs(free[3 * p + 1]) + 1e-12) << vertical;
        }
    }
}

TEST(SegmentField, ReflectionCoefficientsAtNormalIncidence) {
    const complex k2 = kK * std::sqrt(complex(4.0, -2.0));
    environment(2, 1, k2);
    load_segment(0.1, 0.1, 0.3, 0.0, 0.6, 0.8);
    const auto free_ground = field_at(0.1, 0.1, 0.7);  // type 1: direct - image
    environment(1, 0, k2);
    load_segment(0.1, 0.1, 0.3, 0.0, 0.6, 0.8);
    const auto direct = field_at(0.1, 0.1, 0.7);
    environment(2, 0, k2);
    load_segment(0.1, 0.1, 0.3, 0.0, 0.6, 0.8);
    const auto refl = field_at(0.1, 0.1, 0.7);
    const complex zrat = kK / k2;
    // Here zrat is about 0.46 + 0.11j, which makes rv about 0.36 - 0.10j.
    const complex rv = (1.0 - zrat) / (1.0 + zrat);
    for (int i = 0; i < 9; ++i) {
        const complex image = direct[i] - free_ground[i];
        EXPECT_LT(std::abs(refl[i] - (direct[i] - rv * image)), 1e-12 * (std::abs(direct[i]) + 1.0)) << i;
    }
}

TEST(SegmentField, AcrossTheInterfaceStops) {
    testing::ListingCapture listing;
    environment(2, 0, kK * 2.0);
    load_segment(0.0, 0.0, 0.2, 0.0, 0.0, 1.0);
    EXPECT_THROW(efld(0.1, 0.0, -0.1), stop_run);
    const auto lines = listing.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " EFLD: ERROR - MUST USE SOMMERFELD FOR INTERACTION");
    EXPECT_EQ(lines[1], " ACROSS THE INTERFACE");
    // Each number fills 12 columns, so the minus sign of the last one takes the place of its
    // leading blank.
    EXPECT_EQ(lines[2], " 0.00000E+00 0.00000E+00 2.00000E-01 1.00000E-01 0.00000E+00-1.00000E-01");
    // A point exactly on the interface is not across it.
    EXPECT_NO_THROW(efld(0.1, 0.0, 0.0));
}

}  // namespace
}  // namespace qir42
