// Shaped elements, raw cards and radial sets from KQ models to card decks: each fixture
// model's deck is compared card by card with the expected deck beside it, the decks meant
// for the in-process solver are run by qir2c to their end, and a patch model solves to
// the impedance of the hand-written deck of the same antenna.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "model/application_context.hpp"
#include "model_run.hpp"
#include "results/output_context.hpp"
#include "solver/solver_entry.hpp"
#include "support/headless_model_run.hpp"

namespace kq {
namespace {

using testing::fixture;
using testing::readLines;
using testing::readText;
using testing::scratchPath;

struct DeckCase {
    const char* model;
    const char* expectedDeck;
    std::int64_t engine;
    bool forInProcessSolver;  // cards the in-process solver reads
};

const DeckCase kDeckCases[] = {
    {"shaped_elements.kq", "shaped_inprocess.deck", ApplicationContext::kInProcessEngine, true},
    {"shaped_elements.kq", "shaped_external.deck", ApplicationContext::kExternalEngine, false},
    {"tapered_wire.kq", "tapered_wire.deck", ApplicationContext::kInProcessEngine, true},
    {"raw_cards.kq", "raw_cards.deck", ApplicationContext::kInProcessEngine, false},
    {"radials_with_screen.kq", "radials_with_screen.deck", ApplicationContext::kInProcessEngine, true},
};

DeckOptions fixedDate(std::int64_t engine) {
    DeckOptions o;
    o.engine = engine;
    o.timestamp = "2026-01-01 12:00";
    return o;
}

TEST(ShapedDecks, ModelsWriteTheExpectedDecks) {
    for (const DeckCase& c : kDeckCases) {
        SCOPED_TRACE(std::string(c.model) + " -> " + c.expectedDeck);
        headless::ModelRun run(readText(fixture(c.model)), fixture(c.model));
        ASSERT_TRUE(run.compiled) << ::testing::PrintToString(run.compileErrors());
        ASSERT_TRUE(run.runModel()) << ::testing::PrintToString(run.stack->errors());
        const std::string path = scratchPath(c.expectedDeck);
        ASSERT_TRUE(run.writeDeck(path, fixedDate(c.engine)))
            << ::testing::PrintToString(run.stack->errors());
        EXPECT_EQ(run.cards, readLines(fixture(c.expectedDeck)));
        std::filesystem::remove(path);
    }
}

TEST(ShapedDecks, InProcessDecksRunThroughTheSolverDriver) {
    for (const DeckCase& c : kDeckCases) {
        if (!c.forInProcessSolver) continue;
        SCOPED_TRACE(c.expectedDeck);
        const std::string listing = scratchPath(std::string(c.expectedDeck) + ".lst");
        const std::string command = std::string(KALVOR_BIN) + "/qir2c '" + fixture(c.expectedDeck) + "' '" +
                                    listing + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string text = readText(listing);
        EXPECT_EQ(text.find("ERROR"), std::string::npos);
        std::filesystem::remove(listing);
    }
}

// The first feedpoint of a listing solved from deck.
kalvor::FeedpointInfo solvedFeedpoint(const std::string& deck) {
    const std::string listing = deck + ".lst";
    EXPECT_EQ(qir2c::dbl::solver_run(deck.c_str(), listing.c_str(), 1), 0);
    const auto context = kalvor::OutputContext::create("deck", deck, listing, "", {}, {});
    std::filesystem::remove(listing);
    if (context->arrayOfFeedpoints().empty() || !context->arrayOfFeedpoints().front() ||
        context->arrayOfFeedpoints().front()->empty()) {
        ADD_FAILURE() << "no feedpoint in the listing of " << deck;
        return {};
    }
    return *context->arrayOfFeedpoints().front()->front().info();
}

TEST(ShapedDecks, PatchModelSolvesToTheImpedanceOfTheHandWrittenDeck) {
    headless::ModelRun run(readText(fixture("patch_reflector.kq")));
    ASSERT_TRUE(run.runModel()) << ::testing::PrintToString(run.stack->errors());
    const std::string deck = scratchPath("patch_reflector.deck");
    ASSERT_TRUE(run.writeDeck(deck, fixedDate(ApplicationContext::kInProcessEngine)));
    const kalvor::FeedpointInfo model = solvedFeedpoint(deck);
    const kalvor::FeedpointInfo hand = solvedFeedpoint(std::string(KALVOR_EXAMPLES) + "/patch.deck");
    std::filesystem::remove(deck);
    // The plate takes tag 1 in the model, so the dipole is tag 2 there.
    EXPECT_EQ(model.tag, 2);
    EXPECT_EQ(model.segment, hand.segment);
    EXPECT_NEAR(model.zr, hand.zr, 1e-6 * std::abs(hand.zr));
    EXPECT_NEAR(model.zi, hand.zi, 1e-6 * std::abs(hand.zr));
    // The plate does change the dipole: not the free-space 73 ohms.
    EXPECT_GT(std::abs(model.zr - 73.0), 5.0);
}

}  // namespace
}  // namespace kq
