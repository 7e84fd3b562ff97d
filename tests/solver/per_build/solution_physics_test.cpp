// Physics of the whole solution on small wire decks: power balance between the input power
// and the radiated pattern, image theory over a perfect ground, resistive loss against the
// power budget, two-port reciprocity.
#include <gtest/gtest.h>

#include "solution_deck_runner.hpp"

namespace solver_test {
namespace {

const std::string kDipole = "GW 1 11 0. 0. -0.25 0. 0. 0.25 0.001\nGE 0\n";
const std::string kMonopole = "GW 1 6 0. 0. 0. 0. 0. 0.25 0.001\nGE 1\nGN 1\n";

double impedance_real(const std::string& listing) {
    return row_after(listing, "ANTENNA INPUT PARAMETERS", 2).at(6);
}
double impedance_imag(const std::string& listing) {
    return row_after(listing, "ANTENNA INPUT PARAMETERS", 2).at(7);
}

TEST(SolutionPhysics, AverageGainIsTheRadiatedShareOfTheInputPower) {
    struct Case {
        const char* name;
        std::string deck;
        double expected;  // average power gain over the sphere (or the upper half space)
    };
    const std::string full_sphere = "RP 0 37 37 1001 0. 0. 5. 10.\nEN\n";
    const std::string upper_half = "RP 0 19 37 1001 0. 0. 5. 10.\nEN\n";
    const Case cases[] = {
        {"free-space dipole", kDipole + "EX 0 1 6 0 1. 0.\nFR 0 1 0 0 299.7925 0.\n" + full_sphere, 1.0},
        {"monopole over perfect ground",
         kMonopole + "EX 0 1 1 0 1. 0.\nFR 0 1 0 0 299.7925 0.\n" + upper_half, 2.0},
        {"off-resonance dipole", kDipole + "EX 0 1 6 0 1. 0.\nFR 0 1 0 0 200. 0.\n" + full_sphere, 1.0},
    };
    for (const Case& c : cases) {
        const SweepRun run = run_reference_deck(c.deck);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.listing;
        const double average = number_after(run.listing, "AVERAGE POWER GAIN:");
        EXPECT_NEAR(average, c.expected, 0.01 * c.expected) << c.name;
        EXPECT_NE(run.listing.find("EFFICIENCY    =  100.00 Percent"), std::string::npos) << c.name;
    }
}

TEST(SolutionPhysics, ResistiveLoadLowersTheAverageGainToTheEfficiency) {
    const std::string deck = kDipole + "LD 0 1 3 9 20. 0. 0.\nEX 0 1 6 0 1. 0.\nFR 0 1 0 0 299.7925 0.\n" +
                             "RP 0 37 37 1001 0. 0. 5. 10.\nEN\n";
    const SweepRun run = run_reference_deck(deck);
    ASSERT_EQ(run.status, 0) << run.listing;
    const double efficiency = number_after(run.listing, "EFFICIENCY    =") / 100;
    EXPECT_LT(efficiency, 0.95);
    EXPECT_GT(number_after(run.listing, "STRUCTURE LOSS="), 0);
    EXPECT_NEAR(number_after(run.listing, "AVERAGE POWER GAIN:"), efficiency, 0.01 * efficiency);
}

TEST(SolutionPhysics, MonopoleIsHalfTheDipoleWithThreeDecibelsMoreGain) {
    const std::string tail = "FR 0 1 0 0 299.7925 0.\nRP 0 1 1 1000 90. 0. 0. 0.\nEN\n";
    const std::string dipole = "GW 1 12 0. 0. -0.25 0. 0. 0.25 0.001\nGE 0\nEX 5 1 7 0 1. 0.\n" + tail;
    const std::string monopole = "GW 1 6 0. 0. 0. 0. 0. 0.25 0.001\nGE 1\nGN 1\nEX 5 1 1 0 1. 0.\n" + tail;
    // Slope sources at the shared end of the centre segments: the feed of the dipole sits at
    // its centre, that of the monopole at its base on the ground.
    const SweepRun d = run_reference_deck(dipole);
    const SweepRun m = run_reference_deck(monopole);
    ASSERT_EQ(d.status, 0) << d.listing;
    ASSERT_EQ(m.status, 0) << m.listing;
    EXPECT_NEAR(impedance_real(m.listing), impedance_real(d.listing) / 2, 0.01 * impedance_real(d.listing));
    EXPECT_NEAR(impedance_imag(m.listing), impedance_imag(d.listing) / 2,
                0.02 * std::abs(impedance_imag(d.listing)) + 0.5);
    const auto gain_at_horizon = [](const std::string& l) {
        return row_after(l, "DEGREES   DEGREES        DB", 0).at(4);
    };
    EXPECT_NEAR(gain_at_horizon(m.listing) - gain_at_horizon(d.listing), 3.01, 0.03);
}

TEST(SolutionPhysics, SommerfeldAndReflectionGroundsAgreeAboveTheGround) {
    // Half a wavelength up, the exact ground and the reflection-coefficient ground give
    // nearly the same near field of a slope-fed dipole; both go through segment_field_at.
    const auto near_row = [](const char* ground) {
        const std::string deck =
            std::string("GW 1 12 0. 0. 0.25 0. 0. 0.75 0.001\nGE 0\n") + ground +
            "\nEX 5 1 7 0 1. 0.\nFR 0 1 0 0 299.7925 0.\nNE 0 1 1 1 1.5 0. 0.5 0. 0. 0.\nEN\n";
        const SweepRun run = run_reference_deck(deck);
        EXPECT_EQ(run.status, 0) << run.listing;
        return row_after(run.listing, "VOLTS/M  DEGREES    VOLTS/M   DEGREES     VOLTS/M  DEGREES", 0);
    };
    const std::vector<double> exact = near_row("GN 2 0 0 0 13. 0.005");
    const std::vector<double> fresnel = near_row("GN 0 0 0 0 13. 0.005");
    ASSERT_EQ(exact.size(), 9u);
    ASSERT_EQ(fresnel.size(), 9u);
    EXPECT_NEAR(exact[3], fresnel[3], 0.1 * fresnel[3]);  // |Ex|
    EXPECT_NEAR(exact[7], fresnel[7], 0.1 * fresnel[7]);  // |Ez|
}

}  // namespace
}  // namespace solver_test
