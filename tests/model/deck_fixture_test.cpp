// KQ models in, card decks out: each fixture model is compiled with the real library,
// run once, and its deck compared card by card with the expected deck beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/application_context.hpp"
#include "model/auxiliary_wire.hpp"
#include "model_run.hpp"
#include "support/headless_model_run.hpp"

namespace kq {
namespace {

using testing::fixture;
using testing::readLines;
using testing::readText;
using testing::scratchPath;

// The timestamp is a constant, so nothing in a deck that depends on it can differ between runs or
// from the stored decks.
DeckOptions optionsFor(std::int64_t engine, bool request3d = true) {
    DeckOptions o;
    o.engine = engine;
    o.request3d = request3d;
    o.timestamp = "2026-01-01 12:00";
    return o;
}

// Both names refer to fixtures, and expectedDeck also names the scratch file that is written. The
// default for request3d has to stay on the last member so that entries can leave it out.
struct DeckCase {
    const char* model;
    const char* expectedDeck;
    std::int64_t engine;
    bool request3d = true;
};

// sommerfeld_ground.kq is listed twice because its deck depends on the engine: one model, two
// expected decks. Only the radial screen entry turns the 3D request off.
const DeckCase kDeckCases[] = {
    {"free_space_dipole.kq", "free_space_dipole.deck", ApplicationContext::kInProcessEngine},
    {"current_source_sweep.kq", "current_source_sweep.deck", ApplicationContext::kInProcessEngine},
    {"plane_waves.kq", "plane_waves.deck", ApplicationContext::kInProcessEngine},
    {"sommerfeld_ground.kq", "sommerfeld_inprocess.deck", ApplicationContext::kInProcessEngine},
    {"sommerfeld_ground.kq", "sommerfeld_external.deck", ApplicationContext::kExternalEngine},
    {"radial_screen.kq", "radial_screen.deck", ApplicationContext::kExternalEngine, false},
};

// Compiling, running and writing are fatal checks because each step needs the one before it. A
// failure there ends the whole test, so later entries are not tried, while a differing deck is
// reported and the loop goes on.
TEST(DeckFixtures, ModelsWriteTheExpectedDecks) {
    for (const DeckCase& c : kDeckCases) {
        SCOPED_TRACE(std::string(c.model) + " -> " + c.expectedDeck);
        headless::ModelRun run(readText(fixture(c.model)), fixture(c.model));
        ASSERT_TRUE(run.compiled) << ::testing::PrintToString(run.compileErrors());
        ASSERT_TRUE(run.runModel()) << ::testing::PrintToString(run.stack->errors());
        const std::string path = scratchPath(c.expectedDeck);
        ASSERT_TRUE(run.writeDeck(path, optionsFor(c.engine, c.request3d)))
            << ::testing::PrintToString(run.stack->errors());
        const auto expected = readLines(fixture(c.expectedDeck));
        // Comparing whole vectors makes the number of cards, their order and their exact spacing
        // count, so any change to number formatting means new expected decks.
        EXPECT_EQ(run.cards, expected);
        EXPECT_EQ(readLines(path), run.cards);  // the file holds the same cards
        std::filesystem::remove(path);
    }
}

// Exceptions here are not errors but records of wires added to the model's own: each ties the tag
// of an added wire to the tag and segment it serves. They are read after writeDeck(), since the
// tests expect them to describe the deck just written.
TEST(DeckFixtures, AuxiliaryWireRecordsOfADeck) {
    {
        // One current feed: a record for its NT card and one for its EX card at each of
        // the three frequencies, all for the auxiliary wire tag 3 serving tag 1, segment 11.
        headless::ModelRun run(readText(fixture("current_source_sweep.kq")));
        ASSERT_TRUE(run.runModel()) << ::testing::PrintToString(run.stack->errors());
        // Both blocks write to the same scratch file, the second over the first, so it is removed
        // once at the end.
        ASSERT_TRUE(run.writeDeck(scratchPath("records.deck"), optionsFor(0)));
        const auto records = run.stack->exceptions();
        ASSERT_EQ(records.size(), 4u);
        for (const auto& r : records) {
            EXPECT_EQ(r->wireType(), Exception::kCurrentSource);
            EXPECT_EQ(r->tag(), 3);
            EXPECT_EQ(r->tagOfTarget(), 1);
            EXPECT_EQ(r->segmentOfTarget(), 11);
        }
    }
    {
        // Four radials after the three model wires.
        headless::ModelRun run(readText(fixture("plane_waves.kq")));
        ASSERT_TRUE(run.runModel());
        ASSERT_TRUE(run.writeDeck(scratchPath("records.deck"), optionsFor(0)));
        const auto records = run.stack->exceptions();
        ASSERT_EQ(records.size(), 4u);
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]->wireType(), Exception::kRadial);
            // The three model wires hold tags 1 to 3, so the radials take 4, 5, 6 and 7 in order.
            // They serve no particular wire, hence the target tag 0 below.
            EXPECT_EQ(records[i]->tag(), static_cast<std::int64_t>(4 + i));
            EXPECT_EQ(records[i]->tagOfTarget(), 0);
        }
    }
    std::filesystem::remove(scratchPath("records.deck"));
}

// Three outcomes are kept apart: whether model() ran without errors, whether a deck file appeared
// and whether the deck may be submitted. The last is refused in each case, but only the Sommerfeld
// ground with a radial screen is refused before a file is written.
TEST(DeckFixtures, RunsThatMustNotReachAnEngine) {
    struct Refusal {
        const char* model;
        bool modelRunClean;    // model() itself recorded no error
        bool deckFileWritten;  // the generator still wrote the file
        // The complete list in the order recorded, gathered over both runModel() and writeDeck().
        // The missing excitation is found while writing: in no_excitation.kq the model run itself
        // is clean.
        std::vector<std::string> errors;
    };
    const Refusal cases[] = {
        {"sommerfeld_with_screen.kq",
         true,
         false,
         {"A Sommerfeld ground cannot be used with a radial screen (qirRadials). The model will not be "
          "submitted "
          "to QIR."}},
        {"no_excitation.kq",
         true,
         true,
         {"You have not defined any excitation. The model will not be submitted to QIR."}},
        {"bad_calls.kq",
         false,
         true,
         {"wire: the number of segments must be at least 1, not 0",
          "Warning - variable 'none' uninitialized (line 5)",
          "undefined element parameter (first argument) for 'voltageFeed'",
          "undefined element parameter (first argument) for 'incidentPlaneWave'",
          // Shaped elements and raw geometry cards with a count below 1 or a number that
          // is not finite are refused before any deck is written.
          "taperedWire: argument 6 is not a finite number",
          "line: the number of segments must be at least 1, not 0",
          "wireCard: argument 14 is not a finite number",
          "arcCard: the number of segments must be at least 1, not 0",
          "helixCard: the number of segments must be at least 1, not -3",
          "helixCard: the spacing of the turns must not be 0",
          "patchCard: argument 3 is not a finite number",
          "multiplePatchCard: the number of patches along the first side must be at least 1, not 0",
          "gwCard: the number of segments must be at least 1, not 0",
          "gaCard: the number of segments must be at least 1, not -1",
          "ghCard: argument 9 is not a finite number",
          "spCard: argument 7 is not a finite number",
          "You have not defined any excitation. The model will not be submitted to QIR."}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.model);
        headless::ModelRun run(readText(fixture(c.model)));
        ASSERT_TRUE(run.compiled) << ::testing::PrintToString(run.compileErrors());
        EXPECT_EQ(run.runModel(), c.modelRunClean);
        const std::string path = scratchPath("refused.deck");
        // A file left by an earlier case or an aborted run would make the existence check below
        // pass or fail for the wrong reason.
        std::filesystem::remove(path);
        // False means that the deck must not be submitted, not that no file was written; two of
        // the three cases return false and leave a file.
        EXPECT_FALSE(run.writeDeck(path, optionsFor(0)));
        EXPECT_EQ(std::filesystem::exists(path), c.deckFileWritten);
        std::vector<std::string> errors = run.stack->errors();
        EXPECT_EQ(errors, c.errors);
        std::filesystem::remove(path);
    }
}

// On Linux /dev/full opens normally but every write to it fails for lack of space. With buffered
// output that failure may appear only on flushing or closing, so checking that the file opened is
// not enough to pass this test.
TEST(DeckFixtures, ADeckThatCannotBeWrittenWholeIsRefused) {
    // The device does not exist on every platform, and GTEST_SKIP leaves the test at once without
    // counting it as failed.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    headless::ModelRun run(readText(fixture("free_space_dipole.kq")));
    ASSERT_TRUE(run.runModel());
    EXPECT_FALSE(run.writeDeck("/dev/full", optionsFor(0)));
    EXPECT_EQ(run.stack->errors(), std::vector<std::string>{"The card deck could not be written to /dev/full."});
}

// The directory does not exist, so opening fails before any card is produced, unlike the /dev/full
// case, where the file opens. The two also report differently: here the only error is the missing
// excitation, although the fixture's deck is accepted when the file can be opened.
TEST(DeckFixtures, AnUnopenableDeckFileWritesNothingAndIsRefused) {
    headless::ModelRun run(readText(fixture("free_space_dipole.kq")));
    ASSERT_TRUE(run.runModel());
    EXPECT_FALSE(run.writeDeck("/nonexistent-directory/deck.dat", optionsFor(0)));
    EXPECT_TRUE(run.cards.empty());
    EXPECT_EQ(run.stack->errors(),
              std::vector<std::string>{
                  "You have not defined any excitation. The model will not be submitted to QIR."});
}

}  // namespace
}  // namespace kq
