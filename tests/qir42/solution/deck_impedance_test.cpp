// Decks read by the geometry section and solved by the solution routines: the
// example dipole and monopole against the in-process solver, and a GR 4 ring equal to
// the same four wires entered flat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "../geometry_run.hpp"
#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/data_modules.hpp"
#include "scratch_directory.hpp"
#include "wire_structure.hpp"

namespace qir42 {
namespace {

double rel(complex a, complex b) { return std::abs(a - b) / std::abs(b); }

complex deck_impedance(const std::string& geometry, testing::RunSettings run) {
    const testing::geometry_run g = testing::run_geometry(geometry);
    EXPECT_FALSE(g.stopped) << g.listing;
    testing::ListingCapture listing;
    try {
        return testing::solve_structure(run);
    } catch (const stop_run&) {
        ADD_FAILURE() << "stopped; the listing ends with: "
                      << (listing.lines().empty() ? std::string() : listing.lines().back());
        return complex(0.0);
    }
}

TEST(DeckImpedance, ExampleDecksAgreeWithTheInProcessSolver) {
    testing::ScratchDirectory dir;
    // examples/dipole.deck and examples/monopole.deck through qir2c.
    const complex dipole = deck_impedance("GW 1 21 0. 0. -0.25 0. 0. 0.25 0.001\nGE 0\n", {});
    EXPECT_LT(rel(dipole, complex(84.830, 48.056)), 0.005) << dipole;
    testing::RunSettings ground;
    ground.ground_type = 1;
    ground.feed_segment = 1;
    const complex monopole = deck_impedance("GW 1 10 0. 0. 0. 0. 0. 0.25 0.001\nGE 1\n", ground);
    EXPECT_EQ(model_data.icon1(1), 1);  // the base lies on the ground
    EXPECT_LT(rel(monopole, complex(42.018, 24.481)), 0.005) << monopole;
}

TEST(DeckImpedance, DipoleBeforeAPlateOfPatches) {
    testing::ScratchDirectory dir;
    // examples/patch.deck through qir2c: 94.328 + j85.005 ohms.
    testing::RunSettings feed;
    feed.feed_segment = 6;
    const complex z = deck_impedance(
        "SM 6 6 0. -0.3 -0.3 0. 0.3 -0.3 0.\nSC 0 0 0. 0.3 0.3\nGW 1 11 0.25 0. -0.25 0.25 0. 0.25 0.001\nGE "
        "0\n",
        feed);
    EXPECT_EQ(model_data.m, 36);
    EXPECT_LT(rel(z, complex(94.328, 85.005)), 0.005) << z;
}

TEST(DeckImpedance, JunctionsOfThreeWiresAndOfAWireOnAPatch) {
    testing::ScratchDirectory dir;
    // The same decks through qir2c: 120.28 - j92.451 and 234.83 + j456.34 ohms. The
    // in-process solver shares the charge equally among the wires of a junction: so do
    // qir42's JN factors for wires of one radius, while its default solves for the
    // charge ratios (about 2 % apart on this tee).
    testing::RunSettings tee;
    tee.feed_tag = 3;
    tee.feed_segment = 3;
    tee.junction_option = 2;
    const complex z_tee = deck_impedance(
        "GW 1 5 0 0 0 0.5 0 0 .001\nGW 2 5 -0.5 0 0 0 0 0 .001\nGW 3 5 0 0 0 0 0 0.5 .001\nGE\n", tee);
    EXPECT_LT(rel(z_tee, complex(120.28, -92.451)), 0.005) << z_tee;
    testing::RunSettings base;
    base.feed_segment = 1;
    const complex z_patch = deck_impedance(
        "SP 0 1 -0.5 -0.5 0 0.5 -0.5 0\nSC 0 0 0.5 0.5 0\nGW 1 4 0 0 0 0 0 1 .001\nGE\n", base);
    EXPECT_GT(model_data.icon1(1), 80000);  // the wire's base joins the plate
    EXPECT_LT(rel(z_patch, complex(234.83, 456.34)), 0.005) << z_patch;
}

TEST(DeckImpedance, RingByRotationEqualsTheWiresEnteredFlat) {
    testing::ScratchDirectory dir;
    const complex ring = deck_impedance("GW 1 11 0.3 0. -0.25 0.3 0. 0.25 0.001\nGR 1 4\nGE 0\n", {});
    EXPECT_EQ(model_data.ipsym, -1);
    EXPECT_EQ(model_data.np, 11);
    EXPECT_EQ(matpar.ICASE, 2);
    std::string flat;
    for (int k = 0; k < 4; ++k) {
        const double a = k * 1.5707963267948966;
        char card[160];
        std::snprintf(card, sizeof card, "GW %d 11 %.10g %.10g -0.25 %.10g %.10g 0.25 0.001\n", k + 1,
                      0.3 * std::cos(a), 0.3 * std::sin(a), 0.3 * std::cos(a), 0.3 * std::sin(a));
        flat += card;
    }
    const complex z_flat = deck_impedance(flat + "GE 0\n", {});
    EXPECT_EQ(model_data.ipsym, 0);
    EXPECT_LT(rel(ring, z_flat), 1e-6) << ring << " " << z_flat;
}

}  // namespace
}  // namespace qir42
