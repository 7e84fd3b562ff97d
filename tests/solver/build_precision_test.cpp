// The two precision builds run the same algorithms: on a well-conditioned deck their
// solutions agree far below the double build's rounding of the listing.
#include <gtest/gtest.h>

#include <cmath>

#include "precision_probe.hpp"

namespace {

// Root-sum-square distance between the two current vectors, scaled by the size of `a`; std::norm
// is the squared magnitude, hence the single root at the end. For currents {3, 4} against {3, 4.5}
// it gives sqrt(0.25 / 25) = 0.1. `b` is indexed by the size of `a`, so both must have the same
// length.
double relative_difference(const precision_probe::Result& a, const precision_probe::Result& b) {
    double diff = 0, norm = 0;
    for (std::size_t i = 0; i < a.currents.size(); ++i) {
        diff += std::norm(a.currents[i] - b.currents[i]);
        norm += std::norm(a.currents[i]);
    }
    return std::sqrt(diff / norm);
}

TEST(BuildPrecision, DoubleAndExtendedSolutionsAgree) {
    struct Case {
        const char* name;
        const char* deck;
    };
    // No GN card, then GN 1, then GN 0 with an LD card, so the builds are compared with different
    // ground and loading input.
    const Case cases[] = {
        {"yagi",
         "GW 1 11 -0.41 0. -0.512 -0.41 0. 0.512 0.004\nGW 2 11 0. 0. -0.486 0. 0. 0.486 0.004\n"
         "GW 3 11 0.41 0. -0.46 0.41 0. 0.46 0.004\nGE 0\nEX 0 2 6 0 1. 0.\nFR 0 1 0 0 146. 0.\nXQ\nEN\n"},
        {"monopole over perfect ground",
         "GW 1 10 0. 0. 0. 0. 0. 0.25 0.001\nGE 1\nGN 1\nEX 0 1 1 0 1. 0.\n"
         "FR 0 1 0 0 299.8 0.\nXQ\nEN\n"},
        {"loaded dipole over real ground",
         "GW 1 15 0. 0. 0.3 0.5 0. 0.5 0.001\nGE 0\nLD 0 1 2 4 10. 1e-8 0.\n"
         "GN 0 0 0 0 13. 0.005\nEX 0 1 8 0 1. 0.\nFR 0 1 0 0 299.8 0.\nXQ\nEN\n"},
    };
    for (const Case& c : cases) {
        const precision_probe::Result d = precision_probe::run_double(c.deck);
        const precision_probe::Result e = precision_probe::run_extended(c.deck);
        // A failed ASSERT leaves the whole test, so later decks are not run.
        ASSERT_EQ(d.status, 0) << c.name;
        ASSERT_EQ(e.status, 0) << c.name;
        // Two empty vectors would pass the size check and then divide 0 by 0.
        ASSERT_FALSE(d.currents.empty()) << c.name;
        ASSERT_EQ(d.currents.size(), e.currents.size()) << c.name;
        EXPECT_LT(relative_difference(d, e), 1e-9) << c.name;
        EXPECT_LT(std::abs(d.impedance - e.impedance), 1e-9 * std::abs(d.impedance)) << c.name;
        // The bound scales with the power itself, so it needs a positive input power.
        EXPECT_NEAR(d.input_power, e.input_power, 1e-9 * d.input_power) << c.name;
    }
}

}  // namespace
