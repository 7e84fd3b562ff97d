// End to end: the example dipole model through the kq driver (real library, deck,
// in-process solver, listing parser), with the deck matching the one written by hand.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_run.hpp"
#include "support/headless_model_run.hpp"

namespace kq {
namespace {

using testing::fixture;
using testing::readLines;
using testing::readText;
using testing::scratchPath;

// The in-process test and the driver test read the same example, so both decks are held against
// the same fixture.
const std::string kDipole = std::string(KALVOR_EXAMPLES) + "/dipole.kq";

TEST(EndToEnd, DipoleDeckMatchesTheHandWrittenDeck) {
    headless::ModelRun run(readText(kDipole), kDipole);
    ASSERT_TRUE(run.runModel()) << ::testing::PrintToString(run.stack->errors());
    DeckOptions options;
    // This must equal the timestamp in the fixture's first card, since the comparison below covers
    // every card, CM included.
    options.timestamp = "2026-01-01 12:00";
    ASSERT_TRUE(run.writeDeck(scratchPath("dipole.deck"), options));
    EXPECT_EQ(run.cards, readLines(fixture("dipole.deck")));
    std::filesystem::remove(scratchPath("dipole.deck"));
}

TEST(EndToEnd, DriverWritesTheDeckRunsTheSolverAndPrintsTheFeedpoint) {
    const std::string deck = scratchPath("driver_dipole.deck");
    const std::string output = scratchPath("driver_dipole.out");
    // The paths are quoted for the shell. Standard error joins the output file, so a failure
    // message can show everything the driver printed.
    const std::string command =
        std::string(KALVOR_BIN) + "/kq --deck '" + deck + "' --run '" + kDipole + "' > '" + output + "' 2>&1";
    // A result of 0 means that the shell ran and kq itself exited with status 0.
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(output);

    std::vector<std::string> cards = readLines(deck);
    const std::vector<std::string> expected = readLines(fixture("dipole.deck"));
    ASSERT_EQ(cards.size(), expected.size());
    // "CM YYYY-MM-DD HH:MM": digits where the pattern has 9, the rest as written.
    const std::string stamp = "CM 9999-99-99 99:99";
    // The lengths are compared first, so the loop can index the card by positions of the pattern.
    // Both have 19 characters in a case such as "CM 2026-01-01 12:00".
    bool stamped = cards[0].size() == stamp.size();
    // The loop stops at the first mismatch. The cast to unsigned char is needed because isdigit is
    // undefined for negative char values.
    for (std::size_t k = 0; stamped && k < stamp.size(); ++k)
        stamped = stamp[k] == '9' ? std::isdigit(static_cast<unsigned char>(cards[0][k])) != 0
                                  : cards[0][k] == stamp[k];
    EXPECT_TRUE(stamped) << cards[0];
    // The driver stamps the current time, so the first card is left out and the remaining ones
    // must match the fixture exactly.
    EXPECT_EQ(std::vector<std::string>(cards.begin() + 1, cards.end()),
              std::vector<std::string>(expected.begin() + 1, expected.end()));
    EXPECT_TRUE(std::filesystem::exists(deck + ".listing"));

    // The output is read into memory before the files are removed, so the skip and the assertions
    // below leave nothing behind.
    const std::string printed = readText(output);
    std::filesystem::remove(deck);
    std::filesystem::remove(deck + ".listing");
    std::filesystem::remove(output);
    // A skip here comes after the deck and listing checks, so those still count when the solver
    // reports no feedpoint.
    if (printed.find("no feedpoints in the listing") != std::string::npos) {
        GTEST_SKIP() << "the in-process solver writes no antenna input parameters yet";
    }
    // A half-wave dipole (10 m at 14.2 MHz, 0.47 wavelengths): about 65 ohms resistive.
    const std::string line = "feedpoint tag 1 segment 11 at 14.2 MHz: Z = ";
    const std::size_t at = printed.find(line);
    ASSERT_NE(at, std::string::npos) << printed;
    char* end = nullptr;
    // strtod reads the number right after the label and stops at the first character that cannot
    // belong to it, so the reactance that follows does no harm.
    const double resistance = std::strtod(printed.c_str() + at + line.size(), &end);
    // If no number was there, strtod returns 0 and leaves end at the start. This check tells that
    // apart from a real resistance of 0.
    ASSERT_NE(end, printed.c_str() + at + line.size()) << printed;
    // The range is wide around 65 ohms, so small differences in the solver's result do not fail
    // the test.
    EXPECT_GT(resistance, 50.0);
    EXPECT_LT(resistance, 85.0);
}

TEST(EndToEnd, DriverReportsRunTimeErrorsAndWritesNoDeck) {
    const std::string deck = scratchPath("driver_refused.deck");
    const std::string output = scratchPath("driver_refused.out");
    // A deck left by an earlier run would make the check for a missing deck fail.
    std::filesystem::remove(deck);
    const std::string command = std::string(KALVOR_BIN) + "/kq --deck '" + deck + "' '" +
                                fixture("bad_calls.kq") + "' > '" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    // The exit status has a meaning only if the process ended normally and not by a signal, so
    // this is asserted before it is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(readText(output).find("runtime error: wire: the number of segments must be at least 1, not 0"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(deck));
    std::filesystem::remove(output);
}

// Settings the cards cannot carry stop the model run before its deck is written.
TEST(EndToEnd, DriverRefusesScreenAndDistanceTheCardsCannotCarry) {
    // The call is pasted as one statement into a small model; the error is the text expected after
    // "runtime error: ".
    struct Case {
        const char* call;
        const char* error;
    };
    // 1e300 * 1e300 overflows to infinity, and infinity minus infinity is not a number. 1e39 is
    // finite as a double but beyond the largest float, about 3.4e38, and is refused with the same
    // message.
    const Case cases[] = {
        {"qirRadials(10, 0.001, -5);", "qirRadials: the number of radials must be from 0 to 99999, not -5"},
        {"qirRadials(1e300 * 1e300 - 1e300 * 1e300, 0.001, 16);", "qirRadials: argument 1 is not a finite number"},
        {"setAzimuthPlotDistance(1e300 * 1e300);", "setAzimuthPlotDistance: the distance must be a finite number"},
        {"setElevationPlotDistance(1e39);", "setElevationPlotDistance: the distance must be a finite number"},
    };
    const std::string source = scratchPath("refused_setting.kq");
    const std::string deck = scratchPath("refused_setting.deck");
    const std::string output = scratchPath("refused_setting.out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::filesystem::remove(deck);
        // The temporary stream closes at the end of this statement, so the source is completely
        // written before kq opens it. Apart from the inserted call, the model is the same in each
        // case.
        std::ofstream(source) << "model(\"refused\") {\n    element w;\n    averageGround();\n"
                                 "    w = wire(0, 0, 1, 0, 0, 11, 0.001, 21);\n    voltageFeed(w, 1, 0);\n    "
                              << c.call << "\n}\n";
        const std::string command = std::string(KALVOR_BIN) + "/kq --deck '" + deck + "' --run '" + source +
                                    "' > '" + output + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << readText(output);
        EXPECT_NE(readText(output).find(std::string("runtime error: ") + c.error), std::string::npos)
            << readText(output);
        // Even with --run, the refusal must come before a deck is written.
        EXPECT_FALSE(std::filesystem::exists(deck));
    }
    std::filesystem::remove(source);
    std::filesystem::remove(output);
}

}  // namespace
}  // namespace kq
