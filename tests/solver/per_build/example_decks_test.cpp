// The bundled example decks run to their end and give the sections a user looks at; the
// lossless wire examples radiate all their input power.
#include <gtest/gtest.h>

#include "solution_deck_runner.hpp"

namespace solver_test {
namespace {

TEST(ExampleDecks, RunToTheEndWithTheirKeySections) {
    struct Case {
        const char* file;
        // An average of 2.0 is what a lossless antenna gives when its power fills only the
        // half-space above a perfect ground; 1.0 is the free-space value.
        double average_gain;  // 0: not checked
    };
    const Case cases[] = {
        {"dipole.deck", 0}, {"monopole.deck", 2.0}, {"yagi.deck", 0}, {"loop.deck", 1.0}, {"patch.deck", 0},
    };
    for (const Case& c : cases) {
        const std::string deck = read_file(std::string(KALVOR_EXAMPLES) + "/" + c.file);
        // A fatal check: an empty deck ends the whole test here, so later decks are not run,
        // whereas the checks below let the loop go on.
        ASSERT_FALSE(deck.empty()) << c.file;
        const RunResult run = run_deck(deck);
        EXPECT_EQ(run.status, 0) << c.file;
        for (const char* section :
             {"ANTENNA INPUT PARAMETERS", "POWER BUDGET", "RADIATION PATTERNS", "TOTAL RUN TIME"})
            EXPECT_NE(run.listing.find(section), std::string::npos) << c.file << ": " << section;
        // The margin is relative, so a wanted 2.0 accepts 1.98 to 2.02.
        if (c.average_gain > 0) {
            EXPECT_NEAR(number_after(run.listing, "AVERAGE POWER GAIN:"), c.average_gain,
                        0.01 * c.average_gain)
                << c.file;
        }
    }
}

TEST(ExampleDecks, YagiSweepEndsWithItsImpedanceTable) {
    const RunResult run = run_deck(read_file(std::string(KALVOR_EXAMPLES) + "/yagi.deck"));
    ASSERT_EQ(run.status, 0);
    const std::string table = tail_after(run.listing, "INPUT IMPEDANCE DATA");
    // The leading newline ties each frequency to the start of a row, so the same digits inside
    // another column cannot match.
    for (const char* f : {"\n   144.000", "\n   145.000", "\n   146.000", "\n   147.000", "\n   148.000"})
        EXPECT_NE(table.find(f), std::string::npos) << f;
}

}  // namespace
}  // namespace solver_test
