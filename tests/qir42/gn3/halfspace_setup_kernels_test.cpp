// The GN3 ground set-up: media constants and the GN2 words it shares, the radial bands
// and table ranges over a table of grounds (lossless, lossy, very lossy; a ground
// wavelength above and below the band cap), the pole near the branch point, and the
// refusal of two media that cannot be told apart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../solution/listing_capture.hpp"
#include "gn3_ground.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/gn3_blocks.hpp"

namespace qir42 {
namespace {

struct ground_case {
    double epsr, sigma, fmhz;
    int type_c, type_d;  // requested types of families c and d
    bool pole_near;      // the pole lies within 0.1 % of k1 in its real part
    bool capped;         // ground wavelength >= 0.3: the first band ends at 0.15
};

const ground_case grounds[] = {
    {13.0, 0.005, 10.0, 3, 3, false, false},  // the acceptance ground
    {4.0, 0.0, 10.0, 3, 3, false, true},      // lossless: branch-cut tables whatever the radii
    {4.0, 0.001, 10.0, 3, 3, false, true},    // long ground wavelength, light loss
    {13.0, 0.005, 1.0, 3, 2, true, false},    // loss ends the field inside band 4
    {80.0, 5.0, 10.0, 2, 2, true, false},     // sea water: loss ends it inside band 3
};

class Gn3Setup : public ::testing::TestWithParam<ground_case> {};

TEST_P(Gn3Setup, BandsRangesAndTypes) {
    const ground_case g = GetParam();
    testing::gn3_ground(g.epsr, g.sigma, g.fmhz);
    const ehground_tables_module& t = ehground_tables;
    const complex k2 = gndceh.k2;
    const double u = std::abs(gndceh.k1 / k2);

    EXPECT_EQ(gndceh.k1, complex(constn.twopi, 0.0));
    EXPECT_NEAR(std::abs(k2 * k2 / (constn.twopi * constn.twopi) - gnd.eps_ground), 0.0,
                1e-12 * std::abs(k2 * k2));
    EXPECT_EQ(t.itabtypec, g.type_c);
    EXPECT_EQ(t.itabtyped, g.type_d);
    EXPECT_EQ(t.itabtypea, 2);
    EXPECT_EQ(t.itabtypea1, 1);
    EXPECT_EQ(t.itabtypeb, 3);
    EXPECT_EQ(bctrcom.bc_pole_near, g.pole_near ? 1 : 0);

    // Bands: contiguous from 1e-5 to 3, the first ending at half the ground wavelength
    // (at most 0.15), geometric when loss does not end the field early.
    const double r1 = 0.5 * std::min(u, 0.3);
    EXPECT_EQ(t.rhtabmin(1), static_cast<double>(1e-5f));
    EXPECT_EQ(t.rhtabmax(1), r1);
    if (g.capped) {
        EXPECT_EQ(r1, 0.15);
    }
    for (int i = 1; i < 4; ++i) EXPECT_EQ(t.rhtabmax(i), t.rhtabmin(i + 1));
    EXPECT_EQ(t.rhtabmax(4), 3.0);
    if (g.type_c == 3 && g.type_d == 3) {
        const double q = t.rhtabmax(2) / t.rhtabmax(1);
        EXPECT_NEAR(t.rhtabmax(3) / t.rhtabmax(2), q, 1e-12);
        EXPECT_NEAR(q * q * q, 3.0 / r1, 1e-5 * (3.0 / r1));
    }
    for (int i = 1; i < 4; ++i) EXPECT_LT(t.rhtabmin(i), t.rhtabmax(i));

    // Depth: 50 ground wavelengths / 2 pi, at most 3, and no deeper than where the ground
    // has attenuated the field by 1e-8.
    double depth = std::min(50.0 / std::abs(k2), 3.0);
    if (k2.imag() != 0.0) depth = std::min(depth, std::log(1e-8) / k2.imag());
    for (int i = 1; i <= 4; ++i) {
        const int last = i == 1 ? 5 : 4;
        for (int j = 1; j <= last; ++j) {
            EXPECT_LT(t.zztabmin(i, j), t.zztabmax(i, j)) << i << j;
            EXPECT_LT(t.zptabmin(i, j), t.zptabmax(i, j)) << i << j;
            EXPECT_LE(t.zptabmax(i, j), depth * (1.0 + 1e-12)) << i << j;
            EXPECT_GE(t.zptabmin(i, j), 0.0);
        }
        // Tables i3 and i4 continue i1 and i2 upwards; i2 and i4 continue i1 and i3
        // downwards.
        if (i > 1) {
            EXPECT_EQ(t.zztabmax(i, 1), t.zztabmin(i, 3));
            EXPECT_EQ(t.zptabmax(i, 1), t.zptabmin(i, 2));
            EXPECT_DOUBLE_EQ(t.zptabmax(i, 2), depth);
        }
    }
    // Family a: 11 and 13 stack in depth below the lowest heights, 12 and 15 above them,
    // 14 over the full depth above D.
    EXPECT_EQ(t.zptabmax(1, 1), t.zptabmin(1, 3));
    EXPECT_EQ(t.zptabmax(1, 2), t.zptabmin(1, 5));
    EXPECT_EQ(t.zztabmax(1, 1), t.zztabmin(1, 2));
    EXPECT_EQ(t.zztabmax(1, 2), t.zztabmin(1, 4));
    EXPECT_EQ(t.zztabmax(1, 4), 3.0);
    // Transforms: square root on rho in family a, logarithm elsewhere.
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(t.ivrha(1, j), 1);
    for (int i = 2; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(t.ivrha(i, j), 2);
}

INSTANTIATE_TEST_SUITE_P(Grounds, Gn3Setup, ::testing::ValuesIn(grounds));

// The words shared with the GN2 model hold the ground as its wave number 1 and the
// upper medium as 2, and the ratios the GN2 field routines expect.
TEST(Gn3SetupWords, SharedGroundWordsAndDerivedConstants) {
    testing::gn3_ground();
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    EXPECT_EQ(gnrzz.ck1, k2);
    EXPECT_EQ(gnrzz.ck2, complex(constn.twopi, 0.0));
    EXPECT_EQ(gnrzz.epsc, gnd.eps_ground);
    EXPECT_NEAR(std::abs(gnrzz.crefl - (k2 * k2 - k1 * k1) / (k1 * k1 + k2 * k2)), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(evlceh.ksq_ratio + (k1 * k1 - k2 * k2) / (k1 * k1 + k2 * k2)), 0.0, 1e-14);
    EXPECT_EQ(evlceh.k_low, k1);
    EXPECT_EQ(evlceh.k_high, k2);
    EXPECT_DOUBLE_EQ(evlceh.k_scale, 100.0 * std::abs(k2));
    EXPECT_NEAR(std::abs(bctrcom.k_pole - k1 * k2 / std::sqrt(k1 * k1 + k2 * k2)), 0.0, 1e-13);
    EXPECT_EQ(bctrcom.bc_t0, std::max(-2.0 * bctrcom.k_pole.imag(), static_cast<double>(0.1f) * k1.real()));
    EXPECT_EQ(evlceh.f_over_c, gnd.inv_wavelength);

    // Equal real parts: the ground counts as the lower wave number.
    testing::gn3_media(complex(1.0, -0.5));
    gnd.eps_ground = std::pow(complex(1.0, -0.3), 2);
    setgndeh();
    EXPECT_EQ(gndceh.k2.real(), gndceh.k1.real());
    EXPECT_EQ(evlceh.k_low, gndceh.k2);
    EXPECT_EQ(evlceh.k_high, gndceh.k1);
}

// The first cut path's second depth exists only for a ground whose pole lies near k1;
// for another ground the one of an earlier ground is kept and not used.
TEST(Gn3SetupWords, SecondPathDepthOnlyForAPoleNearTheBranchPoint) {
    testing::gn3_ground(80.0, 5.0, 10.0);
    ASSERT_EQ(bctrcom.bc_pole_near, 1);
    const double tlim = bctrcom.bc_tlim;
    EXPECT_GT(tlim, 0.0);
    EXPECT_LE(tlim, bctrcom.bc_t0);
    if (bctrcom.bc_found == 1) {
        EXPECT_GE(tlim, -bctrcom.k_pole.imag());
    }
    testing::gn3_ground(13.0, 0.005, 10.0);
    EXPECT_EQ(bctrcom.bc_pole_near, 0);
    EXPECT_EQ(bctrcom.bc_tlim, tlim);
}

// bc1tlim returns the start depth untouched when the test function is already on the
// right side there, and otherwise a depth between -Im kp and the start.
TEST(Gn3SetupWords, FirstPathDepthSearch) {
    testing::gn3_ground(80.0, 5.0, 10.0);
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    const complex kp = k1 * k2 / std::sqrt(k1 * k1 + k2 * k2);
    const complex s = sqrth1(kp - k1);
    auto test_value = [&](double t) {
        const complex f = s * std::log(s / (s - std::sqrt(complex(0.0, -t))));
        return (f * f).real();
    };
    for (double t0 : {1e-4, 1e-2, 0.628, 5.0}) {
        double tlim = -1.0;
        int found = -1;
        bc1tlim(k1, k2, t0, tlim, found);
        if (test_value(t0) >= 0.0) {
            EXPECT_EQ(found, 0) << t0;
            EXPECT_EQ(tlim, t0);
        } else {
            EXPECT_EQ(found, 1) << t0;
            EXPECT_GE(tlim, -kp.imag());
            EXPECT_LE(tlim, t0);
        }
    }
}

// Two media that cannot be told apart have no interface to tabulate: the run stops with
// the set-up's message; the constants are written, the limits of the earlier ground stay.
TEST(Gn3SetupWords, AlikeMediaStop) {
    testing::gn3_ground();
    const double band1 = ehground_tables.rhtabmax(1);
    const double depth22 = ehground_tables.zptabmax(2, 2);
    const int type_c = ehground_tables.itabtypec;
    for (const complex eps : {complex(1.0, 0.0), complex(1.0 + 5e-7, 0.0)}) {
        testing::ListingCapture listing;
        testing::gn3_media(eps);
        EXPECT_THROW(setgndeh(), stop_run);
        const auto lines = listing.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(" SETGNDEH: ERROR - ALIKE MEDIA", 0), 0u) << lines.back();
        EXPECT_EQ(gndceh.eps2, eps);
        EXPECT_EQ(ehground_tables.rhtabmax(1), band1);
        EXPECT_EQ(ehground_tables.zptabmax(2, 2), depth22);
        EXPECT_EQ(ehground_tables.itabtypec, type_c);
    }
    // Just beyond the threshold the media are told apart.
    testing::ListingCapture listing;
    testing::gn3_media(complex(1.0 + 3e-6, 0.0));
    EXPECT_NO_THROW(setgndeh());
}

// The tables in memory are recorded as this ground's whenever the set-up runs, so that a
// later frequency over the same ground keeps them and a different ground clears them.
TEST(Gn3SetupWords, TablePermittivityFollowsTheGround) {
    gn3com = gn3com_block{};
    testing::gn3_ground(13.0, 0.005, 10.0);
    EXPECT_EQ(gn3com.table_eps, gnd.eps_ground);
    testing::gn3_ground(13.0, 0.005, 7.0);
    EXPECT_EQ(gn3com.table_eps, gnd.eps_ground);
}

}  // namespace
}  // namespace qir42
