// Frequency sweeps split over jobs: the listing, the status and the state the sweep leaves
// for later cards are those of the unsplit run, whatever the number of jobs.
#include <gtest/gtest.h>

#include "solution_deck_runner.hpp"

namespace solver_test {
namespace {

const std::string kDipole = "GW 1 9 0. 0. -0.25 0. 0. 0.25 0.001\nGE 0\n";

TEST(FrequencyJobs, ListingIsTheSameForOneAndSeveralJobs) {
    struct Case {
        const char* name;
        std::string cards;
        int frequencies;
        std::string geometry = kDipole;
    };
    const Case cases[] = {
        // 5 frequencies over 4 jobs: shares 2, 2, 1 and none; impedance table after the sweep.
        {"additive sweep, impedance table",
         "EX 0 1 5 1 1. 0.\nFR 0 5 0 0 250. 20.\nRP 0 5 2 1001 0. 0. 45. 90.\n", 5},
        // 3 frequencies: the job count drops to 3; multiplicative steps; a later execution
        // without FR works on the sweep's last frequency.
        {"multiplicative sweep, later pattern",
         "EX 0 1 5 0 1. 0.\nFR 1 3 0 0 150. 1.5\nXQ\nRP 0 3 1 1000 0. 0. 30. 0.\n", 3},
        // A normalised impedance table and a pattern with normalised gain per frequency.
        {"normalised table", "EX 0 1 5 2 1. 0. 50.\nFR 0 4 0 0 280. 10.\nRP 0 4 1 0100 0. 0. 30. 0.\n", 4},
        // Over the Sommerfeld ground, with a pattern after the sweep on its last ground.
        {"sommerfeld ground",
         "GN 2 0 0 0 13. 0.005\nEX 0 1 5 0 1. 0.\nFR 0 3 0 0 250. 25.\nXQ\n"
         "RP 0 3 1 1000 0. 0. 45. 0.\n",
         3, "GW 1 9 0. 0. 0.1 0. 0. 0.6 0.001\nGE 0\n"},
        // A plane-wave receiving sweep per frequency with its normalised receiving pattern.
        {"receiving sweep", "PT 2 1 5 5\nEX 1 3 2 0 60. 0. 0. 30. 90. 0.\nFR 0 3 0 0 250. 25.\nXQ\n", 3},
        // Near fields at every frequency (cleared after the last), then a pattern that the
        // last frequency's currents give.
        {"near fields then pattern",
         "EX 0 1 5 0 1. 0.\nFR 0 3 0 0 250. 25.\nNE 0 2 1 1 1. 0. 0. 1. 0. 0.\nXQ\n"
         "RP 0 3 1 1000 0. 0. 45. 0.\n",
         3},
    };
    for (const Case& c : cases) {
        const std::string deck = c.geometry + c.cards + "EN\n";
        const SweepRun one = run_reference_deck(deck, 1);
        const SweepRun four = run_reference_deck(deck, 4);
        ASSERT_EQ(one.status, 0) << c.name << one.listing;
        EXPECT_EQ(four.status, 0) << c.name;
        EXPECT_EQ(without_timings(one.listing), without_timings(four.listing)) << c.name;
        // Every frequency once, in sweep order.
        std::size_t at = 0;
        int seen = 0;
        double previous = 0;
        while ((at = one.listing.find("FREQUENCY= ", at)) != std::string::npos) {
            const double f = std::strtod(one.listing.c_str() + at + 11, nullptr);
            EXPECT_GT(f, previous) << c.name;
            previous = f;
            ++seen;
            ++at;
        }
        EXPECT_EQ(seen, c.frequencies) << c.name;
    }
}

TEST(FrequencyJobs, ImpedanceTableListsEveryFrequencyOfASplitSweep) {
    const SweepRun run = run_reference_deck(kDipole + "EX 0 1 5 1 1. 0.\nFR 1 3 0 0 100. 2.\nXQ\nEN\n", 4);
    ASSERT_EQ(run.status, 0) << run.listing;
    const std::string table = tail_after(run.listing, "INPUT IMPEDANCE DATA");
    for (const char* f : {"\n   100.000", "\n   200.000", "\n   400.000"})
        EXPECT_NE(table.find(f), std::string::npos) << f;
    // Its normalisation is the largest magnitude of the sweep, so the normalised column peaks at 1.
    EXPECT_NE(table.find("1.0000E+00"), std::string::npos);
}

TEST(FrequencyJobs, DataErrorInsideAJobStopsTheRunAfterTheTextBeforeIt) {
    // The source segment is beyond this structure (the table survives NX); every frequency
    // of the second structure's sweep meets it.
    const std::string deck =
        "GW 1 20 0. 0. -0.5 0. 0. 0.5 0.001\nGE 0\nEX 0 1 15 0 1. 0.\nFR 0 1 0 0 299.7925 0.\n"
        "XQ\nNX\n" +
        kDipole + "FR 0 4 0 0 200. 20.\nXQ\nEN\n";
    const SweepRun one = run_reference_deck(deck, 1);
    const SweepRun four = run_reference_deck(deck, 4);
    EXPECT_EQ(one.status, -1);
    EXPECT_EQ(four.status, -1);
    EXPECT_NE(one.listing.find("SEGMENT NUMBER 15 IS GREATER THAN THE NUMBER OF SEGMENTS 9"),
              std::string::npos)
        << one.listing;
    EXPECT_EQ(without_timings(one.listing), without_timings(four.listing));
}

}  // namespace
}  // namespace solver_test
