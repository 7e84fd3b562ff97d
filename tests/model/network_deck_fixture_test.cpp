// Fixture models with loads, terminations, insulation, networks and cables, compiled with
// the real library: their decks match the expected decks card by card, every expected
// deck runs through the in-process solver, and a load, a termination and a load on one
// wire all reach the solver's loading and network tables at every frequency.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "model/application_context.hpp"
#include "model_run.hpp"
#include "solver/solver_entry.hpp"
#include "support/headless_model_run.hpp"

namespace kq {
namespace {

using testing::fixture;
using testing::readLines;
using testing::readText;
using testing::scratchPath;

// One model and the deck it must produce for one engine. Both names are relative to the model
// fixture directory.
struct DeckCase {
    const char* model;
    const char* expectedDeck;
    std::int64_t engine;
};

// insulated.kq is listed twice because its deck depends on the engine, so a model name alone does
// not identify a case.
const DeckCase kDeckCases[] = {
    {"load_edge_cases.kq", "load_edge_cases.deck", ApplicationContext::kInProcessEngine},
    {"termination_sweep.kq", "termination_sweep.deck", ApplicationContext::kInProcessEngine},
    {"cable_sweep.kq", "cable_sweep.deck", ApplicationContext::kInProcessEngine},
    {"mixed_loads.kq", "mixed_loads.deck", ApplicationContext::kInProcessEngine},
    {"insulated.kq", "insulated_inprocess.deck", ApplicationContext::kInProcessEngine},
    {"insulated.kq", "insulated_external.deck", ApplicationContext::kExternalEngine},
};

TEST(NetworkDeckFixtures, ModelsWriteTheExpectedDecks) {
    for (const DeckCase& c : kDeckCases) {
        SCOPED_TRACE(std::string(c.model) + " -> " + c.expectedDeck);
        headless::ModelRun run(readText(fixture(c.model)), fixture(c.model));
        // A failed assertion leaves the whole test, not just this case, so the cases after it are
        // not run.
        ASSERT_TRUE(run.compiled) << ::testing::PrintToString(run.compileErrors());
        run.system->setRunEngine(c.engine);  // as the run controller does before model()
        ASSERT_TRUE(run.runModel()) << ::testing::PrintToString(run.stack->errors());
        DeckOptions options;
        options.engine = c.engine;
        // Must be the same text as in the stored decks, since the date card is compared like the
        // others.
        options.timestamp = "2026-01-01 12:00";
        const std::string path = scratchPath(c.expectedDeck);
        ASSERT_TRUE(run.writeDeck(path, options)) << ::testing::PrintToString(run.stack->errors());
        // Compares the full lists, so a missing, extra or reordered card fails as well as a
        // changed one.
        EXPECT_EQ(run.cards, readLines(fixture(c.expectedDeck)));
        std::filesystem::remove(path);
    }
}

// Feeds the stored decks, not freshly written ones, to the solver. A failure here therefore points
// at the solver or the fixture and not at the deck generator.
TEST(NetworkDeckFixtures, ExpectedDecksRunThroughTheInProcessSolver) {
    for (const DeckCase& c : kDeckCases) {
        // The deck for the external engine is skipped, which leaves five to run.
        if (c.engine != ApplicationContext::kInProcessEngine) continue;
        SCOPED_TRACE(c.expectedDeck);
        const std::string listing = scratchPath(std::string(c.expectedDeck) + ".txt");
        EXPECT_EQ(qir2c::dbl::solver_run(fixture(c.expectedDeck).c_str(), listing.c_str(), 1), 0);
        const std::string text = readText(listing);
        // A zero return is not taken as enough: the listing must be free of error text and must
        // also have got as far as the input parameters.
        EXPECT_EQ(text.find("ERROR"), std::string::npos);
        EXPECT_NE(text.find("ANTENNA INPUT PARAMETERS"), std::string::npos);
        std::filesystem::remove(listing);
    }
}

// Counts matches that do not overlap. The iterators refer to both text and pattern, so these must
// live until the count is done; a temporary regex in the caller's expression does. The row
// patterns start with a newline but do not consume the one that ends the row, so adjacent rows are
// both counted.
std::size_t occurrences(const std::string& text, const std::regex& pattern) {
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

TEST(NetworkDeckFixtures, ALoadATerminationAndALoadAllReachTheSolver) {
    const std::string listing = scratchPath("mixed_loads.txt");
    ASSERT_EQ(qir2c::dbl::solver_run(fixture("mixed_loads.deck").c_str(), listing.c_str(), 1), 0);
    const std::string text = readText(listing);
    // Removed before the checks, so that a failed expectation leaves no file behind.
    std::filesystem::remove(listing);
    // Two frequencies: both loads in each loading table, the termination's line and the
    // series terminator in each network table.
    EXPECT_EQ(occurrences(text, std::regex("STRUCTURE IMPEDANCE LOADING")), 2u);
    // The load on tag 1, segment 4 to 4, with 10 ohm resistance and 5 ohm reactance.
    EXPECT_EQ(
        occurrences(text, std::regex(R"(\n\s+1\s+4\s+4\s+1\.0000E\+01\s+5\.0000E\+00\s+FIXED IMPEDANCE)")),
        2u);
    EXPECT_EQ(occurrences(text, std::regex(R"(\n\s+1\s+11\s+11\s+1\.0000E\+03\s+1\.0000E\+00\s+PARALLEL)")),
              2u);
    // The termination's 50 ohm line, 2 mm long, with its shunt conductance. The far segment number
    // is left open. A card field of 0.003333 has six decimals and is listed as 3.3330E-03.
    EXPECT_EQ(
        occurrences(text, std::regex(R"(\n\s+1\s+11\s+3\s+\d+\s+5\.0000E\+01\s+2\.0000E-03\s+3\.3330E-03)")),
        2u);
    // The first two values are the terminator's own admittance, which changes with frequency, so
    // any number is accepted. The third, the real part of the transfer admittance, must be zero.
    EXPECT_EQ(
        occurrences(text, std::regex(R"(\n\s+2\s+32\s+4\s+\d+\s+[0-9.E+-]+\s+[0-9.E+-]+\s+0\.0000E\+00)")),
        2u);
}

TEST(NetworkDeckFixtures, LoadsWithoutTheirElementKeepTheRunFromTheSolver) {
    const std::string deck = scratchPath("bad_loads.deck");
    const std::string output = scratchPath("bad_loads.out");
    // The last check asserts that no deck exists, so one left by an earlier run has to go first.
    std::filesystem::remove(deck);
    const std::string command = std::string(KALVOR_BIN) + "/kq --deck '" + deck + "' --run '" +
                                fixture("bad_loads.kq") + "' > '" + output + "' 2>&1";
    // std::system returns a wait status, not the exit code, so it has to be tested with WIFEXITED
    // before WEXITSTATUS means anything.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string printed = readText(output);
    // All three messages are expected from a single run, so a refused call must not end the model
    // at the first error.
    for (const char* message : {"undefined element parameter (first argument) for 'impedanceLoad'",
                                "undefined element parameter (first argument) for 'resistiveTermination'",
                                "undefined element parameter (second argument) for 'transmissionLine'"}) {
        EXPECT_NE(printed.find(std::string("runtime error: ") + message), std::string::npos) << message;
    }
    EXPECT_FALSE(std::filesystem::exists(deck));
    std::filesystem::remove(output);
}

}  // namespace
}  // namespace kq
