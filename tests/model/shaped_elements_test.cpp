// Shaped elements and raw cards called as built-ins: tapered-wire sizing and feeds,
// segment-count rules, where arcs, helices and patches really are, current-source
// auxiliary wires, the engine's GH layout, and where raw cards land in the deck.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "language/runtime_stack.hpp"
#include "model/application_context.hpp"
#include "model/arc_helix.hpp"
#include "model/auxiliary_wire.hpp"
#include "model/load_network.hpp"
#include "model/patch.hpp"
#include "model/tapered_wire.hpp"
#include "model_run.hpp"
#include "solver/solver_entry.hpp"
#include "support/headless_model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::scratchPath;
using testing::whole;

// Wraps plain numbers as real arguments. Segment counts and tags in these lists go in as reals
// too, and the built-ins take them as whole numbers.
std::vector<KQValue> reals(std::initializer_list<double> xs) {
    std::vector<KQValue> out;
    for (const double x : xs) out.push_back(num(x));
    return out;
}

// Picks cards by their first two characters and keeps deck order, which the tests rely on when
// they index the result. The name must be exactly two characters long, or nothing matches.
std::vector<std::string> cardsNamed(const std::vector<std::string>& deck, const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& card : deck) {
        if (card.compare(0, 2, name) == 0) out.push_back(card);
    }
    return out;
}

// Real field k (from 0) of a generated card: ten columns after the integer columns.
double realField(const std::string& card, std::size_t integerColumns, std::size_t k) {
    // In a GW card the name, tag and segment count fill 10 columns, so k = 2 starts at column 30
    // (the z of end 1) and k = 5 at column 60 (the z of end 2). A blank field makes stod throw, so
    // ask only for fields the card carries.
    return std::stod(card.substr(integerColumns + 10 * k, 10));
}

// Writes the deck to a scratch file, reads back its cards and deletes the file. The file name is
// the same for each call, so two decks cannot be in progress at once. A caller that passes no
// accepted pointer gets the cards without learning whether the deck was accepted, as the tests
// with unfed models do.
std::vector<std::string> deckOf(ModelRun& run, std::int64_t engine = ApplicationContext::kInProcessEngine,
                                bool* accepted = nullptr) {
    const std::string path = scratchPath("shaped_elements.deck");
    std::vector<std::string> cards = run.deck(path, engine, accepted);
    std::filesystem::remove(path);
    return cards;
}

// The wire runs from the origin straight up z, so the z fields of its cards give positions along
// the wire directly.
KQValue tapered(ModelRun& run, double length, double taper1, double taper2, double radius = 0.001) {
    return run.call("taperedWire", reals({0, 0, 0, 0, 0, length, radius, taper1, taper2}));
}

// The number of cards is the length divided by the mean of the two tapers, which are given in
// wavelengths. At 299.792458 MHz a wavelength is 1 m, so tapers read as metres: 1.0 / ((0.05 +
// 0.15) / 2) = 10.
TEST(TaperedWire, CardCountFollowsTheMeanSegmentLength) {
    struct Case {
        const char* what;
        double frequency;  // 0: none set
        double length, taper1, taper2;
        std::size_t cards;
    };
    // A wire of 0.14 against a mean of 0.1 is 1.4 segments, below 1.5, and stays whole. Tapers of
    // 1e-320 make the quotient overflow to infinity, which must also end as one card. In the last
    // row the length is one wavelength at 14.08 MHz, so tapers of 0.1 again give 10.
    const Case cases[] = {
        {"equal tapers of a tenth wavelength", 299.792458, 1.0, 0.1, 0.1, 10},
        {"growing tapers", 299.792458, 1.0, 0.05, 0.15, 10},
        {"shorter than 1.5 mean segments", 299.792458, 0.14, 0.1, 0.1, 1},
        {"both tapers 0 (zero mean)", 299.792458, 1.0, 0.0, 0.0, 1},
        {"a quotient that is not finite", 299.792458, 1.0, 1e-320, 1e-320, 1},
        {"no frequency: sized at 14.08 MHz", 0, 299.792458 / 14.08, 0.1, 0.1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRun run;
        run.call("freespace");
        // The call is left out, not made with 0, because setFrequency would clamp 0 to 0.01 and
        // store a frequency after all.
        if (c.frequency > 0) run.call("setFrequency", {num(c.frequency)});
        const KQValue w = tapered(run, c.length, c.taper1, c.taper2);
        run.call("voltageFeed", {w, num(1), num(0)});
        const auto gw = cardsNamed(deckOf(run), "GW");
        // This has to stop the test on a mismatch, since front() and back() below need at least
        // one card.
        ASSERT_EQ(gw.size(), c.cards);
        for (const std::string& card : gw) EXPECT_EQ(card.substr(0, 10), "GW  1    1");
        // The cards join up from end1 to end2 exactly.
        EXPECT_EQ(realField(gw.front(), 10, 2), 0.0);
        EXPECT_NEAR(realField(gw.back(), 10, 5), c.length, 1e-5);  // the card's digits
        // Comparing the text of the end 2 and end 1 z fields asks for identical digits, so
        // neighbouring cards meet without a rounding gap.
        for (std::size_t i = 1; i < gw.size(); ++i) EXPECT_EQ(gw[i].substr(30, 10), gw[i - 1].substr(60, 10));
    }
}

// Ten cards grow in nine equal steps from 0.05 to 0.15, so card i has length 0.05 + i * 0.1 / 9.
// Their mean is 0.1, and ten of them make up the full 1.0.
TEST(TaperedWire, GrowingTapersGrowLinearlyAndAddUpToTheWire) {
    ModelRun run;
    run.call("setFrequency", {num(299.792458)});
    tapered(run, 1.0, 0.05, 0.15);
    const auto gw = cardsNamed(deckOf(run), "GW");
    ASSERT_EQ(gw.size(), 10u);
    double total = 0;
    for (std::size_t i = 0; i < gw.size(); ++i) {
        const double length = realField(gw[i], 10, 5) - realField(gw[i], 10, 2);
        // The length is a difference of two rounded fields, hence the tolerance of 2e-6.
        EXPECT_NEAR(length, 0.05 + static_cast<double>(i) * 0.1 / 9, 2e-6) << i;
        total += length;
    }
    // The sum can be held to 1e-9 although the single lengths cannot: neighbouring cards share
    // their digits, so the rounding cancels and only the last end minus the first start remains.
    EXPECT_NEAR(total, 1.0, 1e-9);
}

// All cards of a tapered wire carry tag 1 and one segment, so segment m of that tag is the m-th
// card. The source therefore names the card by its position.
TEST(TaperedWire, FeedsReferToTheCentreOrTheRequestedCard) {
    struct Case {
        const char* what;
        std::int64_t segment;  // 0: centre
        const char* source;
    };
    // Ten cards have no single middle one, and the lower of the two, 5, is used. A request for 15
    // is brought down to the last card, 10.
    const Case cases[] = {
        {"centre of ten cards", 0, "EX  0    1    5    1"},
        {"the third card", 3, "EX  0    1    3    1"},
        {"beyond the cards: the last", 15, "EX  0    1   10    1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRun run;
        run.call("setFrequency", {num(299.792458)});
        const KQValue w = tapered(run, 1.0, 0.1, 0.1);
        if (c.segment == 0) {
            run.call("voltageFeed", {w, num(1), num(0)});
        } else {
            run.call("voltageFeedAtSegment", {w, num(1), num(0), whole(c.segment)});
        }
        const auto ex = cardsNamed(deckOf(run), "EX");
        ASSERT_EQ(ex.size(), 1u);
        EXPECT_EQ(ex[0].substr(0, 20), c.source);
    }
}

// Segment 0 asks for the centre, card 5 of the ten, and 7 is taken as given. The other end is a
// plain wire of 5 segments with its centre at 3. Its tag is 4 because the tapered wire before it
// uses up three tags.
TEST(TaperedWire, NetworksReferToItsCardsNotToSegmentOne) {
    for (const auto& [segment, card] :
         {std::pair<std::int64_t, const char*>{0, "NT  1    5    4    3"}, {7, "NT  1    7    4    3"}}) {
        ModelRun run;
        run.call("setFrequency", {num(299.792458)});
        const auto t = std::dynamic_pointer_cast<KQWire>(tapered(run, 1.0, 0.1, 0.1).elementValue());
        const auto w = std::dynamic_pointer_cast<KQWire>(run.wire(1, 0, 0, 1, 0, 1, 0.001, 5).elementValue());
        // The network is attached to the wire object directly, not through a built-in. Its
        // admittances are left at their defaults, since only the tag and segment columns are
        // compared.
        t->addNetwork(KQNetwork::networkFrom(t, segment, w, 0, AdmittanceMatrix{}));
        const auto nt = cardsNamed(deckOf(run), "NT");
        ASSERT_EQ(nt.size(), 1u);
        EXPECT_EQ(nt[0].substr(0, 20), card);  // tags and segments
    }
}

TEST(TaperedWire, TakesThreeTagsAndWarnsForEveryCardShorterThanItsRadius) {
    ModelRun run;
    // The warning goes to the host rather than to the error list, so a collecting host has to be
    // in place before the deck is written.
    auto host = std::make_shared<headless::CollectingHost>();
    run.stack->setHost(host);
    run.call("setFrequency", {num(299.792458)});
    // The radius of 0.06 lies between the first card's 0.05 and the second's 0.05 + 0.1 / 9 =
    // 0.0611, so exactly one card is too short.
    const KQValue w = tapered(run, 1.0, 0.05, 0.15, 0.06);
    const KQValue next = run.wire(1, 0, 0, 1, 0, 1, 0.001, 5);
    EXPECT_EQ(std::dynamic_pointer_cast<KQWire>(w.elementValue())->tag(), 1);
    // Tags 1 to 3 belong to the tapered wire although its cards use only tag 1. The next element
    // starts at 4.
    EXPECT_EQ(std::dynamic_pointer_cast<KQWire>(next.elementValue())->tag(), 4);
    const auto gw = cardsNamed(deckOf(run), "GW");
    EXPECT_EQ(gw.size(), 11u);  // every card is still written
    // Cards of 0.05 m and 0.0611 m are shorter than 0.06 m... only the first.
    EXPECT_EQ(host->messages.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // beginning of the message and leaves the rest free.
    EXPECT_EQ(
        host->messages.at(0).rfind("TaperedWire warning: Segment length is less than the wire radius.", 0),
        0u);
}

// Tapers of 1e-7 on a 1 m wire would need ten million segments, far over the limit of 10000. The
// wire is then written as one card and the error names it.
TEST(TaperedWire, AWireCutFinerThanTheSolverTakesIsRefused) {
    ModelRun run;
    run.call("setFrequency", {num(299.792458)});
    tapered(run, 1.0, 1e-7, 1e-7);
    const auto gw = cardsNamed(deckOf(run), "GW");
    EXPECT_EQ(gw.size(), 1u);
    ASSERT_FALSE(run.stack->errors().empty());
    EXPECT_EQ(run.stack->errors()[0],
              "taperedWire: the tapers would cut wire 1 into more than 10000 segments");
}

// The card built-ins raise an even count to the next odd one so that a true centre segment exists:
// 20 becomes 21, fed at 11. The line built-in keeps its 20 and is fed at 10.
TEST(ShapedElements, SegmentCounts) {
    struct Case {
        const char* builtin;
        std::vector<KQValue> args;
        const char* card;  // name and the integer columns
    };
    const Case cases[] = {
        {"line", {num(0), num(0), num(0), num(0), num(0), num(1), num(0.001), whole(20)}, "GW  1   20"},
        {"wireCard", reals({0, 0, 0, 0, 0, 1, 0.001, 20, 0, 0, 0, 0, 0, 0}), "GW  1   21"},
        {"arcCard", reals({1, 0, 90, 0.001, 20, 0, 0, 0, 0, 0, 0}), "GA  1   21"},
        {"helixCard", reals({0.1, 1, 0.2, 0.2, 0.001, 20, 0, 0, 0, 0, 0, 0}), "GH  1   21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        const KQValue e = run.call(c.builtin, c.args);
        run.call("voltageFeed", {e, num(1), num(0)});
        const auto deck = deckOf(run);
        ASSERT_GE(deck.size(), 3u);
        // Two cards come before the geometry, so the first element is at index 2. Other tests here
        // count on the same offset.
        EXPECT_EQ(deck[2].substr(0, 10), c.card);
        // The built-in's name is turned into a string because comparing two character pointers
        // would compare addresses, not text.
        EXPECT_EQ(cardsNamed(deck, "EX").at(0).substr(0, 15),
                  std::string("EX  0    1   ") + (c.builtin == std::string("line") ? "10" : "11"));
    }
}

TEST(ShapedElements, EndsAreWhereTheElementReallyIs) {
    struct Case {
        const char* what;
        const char* builtin;
        std::vector<KQValue> args;
        std::int64_t engine;
        Coordinate end1, end2;
    };
    const std::int64_t inProcess = ApplicationContext::kInProcessEngine;
    const std::int64_t external = ApplicationContext::kExternalEngine;
    // Arcs lie in the xz plane: 0 to 90 degrees at radius 1 runs from (1, 0, 0) to (0, 0, 1)
    // before any move. A helix makes length / spacing turns. 0.5 / 0.1 = 5 ends above its start,
    // while 0.5 / 0.2 = 2.5 ends half a turn round, at x = -0.3 with the end radius 0.3. A
    // negative length makes it left-handed, starting on y but still rising. Patches give their
    // centre for both ends: the triangle's corners average to (0.1, 0.1, 0) and the move adds 1 to
    // each.
    const Case cases[] = {
        {"arc lifted by 2",
         "arcCard",
         reals({1, 0, 90, 0.001, 9, 0, 0, 0, 0, 0, 2}),
         inProcess,
         {1, 0, 2},
         {0, 0, 3}},
        {"arc turned about z",
         "arcCard",
         reals({1, 0, 90, 0.001, 9, 0, 0, 90, 0, 0, 0}),
         inProcess,
         {0, 1, 0},
         {0, 0, 1}},
        {"helix of five turns",
         "helixCard",
         reals({0.1, 0.5, 0.1, 0.1, 0.001, 21, 0, 0, 0, 0, 0, 0}),
         inProcess,
         {0.1, 0, 0},
         {0.1, 0, 0.5}},
        {"spiral, qir42 layout",
         "helixCard",
         reals({0.2, 0.5, 0.1, 0.3, 0.001, 21, 0, 0, 0, 0, 0, 0}),
         external,
         {0.1, 0, 0},
         {-0.3, 0, 0.5}},
        {"left-handed helix",
         "helixCard",
         reals({0.1, -0.5, 0.1, 0.1, 0.001, 21, 0, 0, 0, 0, 0, 0}),
         inProcess,
         {0, 0.1, 0},
         {0, 0.1, 0.5}},
        {"rectangular patch: its centre",
         "rectangularPatchCard",
         reals({1, 1, 0, 1.2, 1, 0, 1.2, 1.2, 0, 0, 0, 0, 0, 0, 0}),
         inProcess,
         {1.1, 1.1, 0},
         {1.1, 1.1, 0}},
        {"moved triangular patch",
         "triangularPatchCard",
         reals({0, 0, 0, 0.3, 0, 0, 0, 0.3, 0, 0, 0, 0, 1, 1, 1}),
         inProcess,
         {1.1, 1.1, 1},
         {1.1, 1.1, 1}},
        {"multiple patch",
         "multiplePatchCard",
         reals({2, 2, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 5}),
         inProcess,
         {0.5, 0.5, 5},
         {0.5, 0.5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRun run;
        // No deck is written here, so the engine cannot come from deckOf's argument. It is set on
        // the system before the element is made and its ends are read.
        run.system->setRunEngine(c.engine);
        const auto g = std::dynamic_pointer_cast<KQGeometry>(run.call(c.builtin, c.args).elementValue());
        // The cast gives null if the built-in returned no geometry element, and the loop below
        // would dereference it.
        ASSERT_TRUE(g);
        for (const auto& [got, want] : {std::pair{g->end1(), c.end1}, std::pair{g->end2(), c.end2}}) {
            EXPECT_NEAR(got.x, want.x, 1e-9);
            EXPECT_NEAR(got.y, want.y, 1e-9);
            EXPECT_NEAR(got.z, want.z, 1e-9);
        }
    }
}

// The second integer of SP gives the shape: 0 for a patch with centre and angles, 1 rectangular, 2
// triangular, 3 quadrilateral. Shapes given by corners need an SC card directly after SP for the
// third corner, and the quadrilateral puts its fourth there too.
TEST(ShapedElements, PatchCardsByShape) {
    struct Case {
        const char* builtin;
        std::vector<KQValue> args;
        std::vector<std::string> cards;
    };
    const Case cases[] = {
        {"patchCard",
         reals({0, 0, 1, 90, 0, 0.01, 0, 0, 0, 0, 0, 0}),
         {"SP  0    0  0.000000  0.000000  1.000000  90.00000  0.000000  0.010000"}},
        {"rectangularPatchCard",
         reals({0, 0, 1, 0.1, 0, 1, 0.1, 0.1, 1, 0, 0, 0, 0, 0, 0}),
         {"SP  0    1  0.000000  0.000000  1.000000  0.100000  0.000000  1.000000",
          "SC  0    0  0.100000  0.100000  1.000000"}},
        {"triangularPatchCard",
         reals({0, 0, 1, 0.1, 0, 1, 0.1, 0.1, 1, 0, 0, 0, 0, 0, 0}),
         {"SP  0    2  0.000000  0.000000  1.000000  0.100000  0.000000  1.000000",
          "SC  0    0  0.100000  0.100000  1.000000"}},
        {"quadrilateralPatchCard",
         reals({0, 0, 1, 0.1, 0, 1, 0.1, 0.1, 1, 0, 0.1, 1, 0, 0, 0, 0, 0, 0}),
         {"SP  0    3  0.000000  0.000000  1.000000  0.100000  0.000000  1.000000",
          "SC  0    0  0.100000  0.100000  1.000000  0.000000  0.100000  1.000000"}},
        // A moved patch is written moved, without a GM card.
        {"patchCard",
         reals({0, 0, 1, 90, 0, 0.01, 0, 0, 0, 0.5, 0, 0}),
         {"SP  0    0  0.500000  0.000000  1.000000  90.00000  0.000000  0.010000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        // With free space the geometry ends in GE 0, which the search below looks for. Over the
        // default ground the card is GE -1.
        run.call("freespace");
        run.call(c.builtin, c.args);
        const auto deck = deckOf(run);
        const auto ge = std::find(deck.begin(), deck.end(), "GE  0");
        // The slice takes everything between the two leading cards and GE, so an unexpected extra
        // card, such as a GM for the moved patch, also fails the comparison.
        EXPECT_EQ(std::vector<std::string>(deck.begin() + 2, ge), c.cards);
    }
}

// The patch is created first and the turned wire second, yet the deck must put GW and its GM ahead
// of SP and SC. In creation order the GM would come after the patch and could move it as well.
TEST(ShapedElements, PatchesFollowEveryWireSoNoLaterGMMovesThem) {
    ModelRun run;
    run.call("freespace");
    run.call("rectangularPatchCard", reals({0, 0, 0, 0.1, 0, 0, 0.1, 0.1, 0, 0, 0, 0, 0, 0, 0}));
    const KQValue w = run.call("wireCard", reals({1, 0, 0, 1, 0, 1, 0.001, 5, 0, 0, 90, 0, 0, 0}));
    run.call("voltageFeed", {w, num(1), num(0)});
    const auto deck = deckOf(run);
    std::vector<std::string> names;
    for (std::size_t i = 2; i < deck.size() && deck[i] != "GE  0"; ++i) names.push_back(deck[i].substr(0, 2));
    EXPECT_EQ(names, (std::vector<std::string>{"GW", "GM", "SP", "SC"}));
}

// Only the two current feeds get an auxiliary wire. The straight wire has a voltage feed and needs
// none, so the deck holds 1 + 2 = 3 GW cards. The auxiliary wires stand far off, near 1000 on all
// axes, and the second is 0.5 higher in z so that they do not touch.
TEST(ShapedElements, CurrentFeedsOnShapedElementsGetAuxiliaryWiresOfTheirOwn) {
    ModelRun run;
    run.call("freespace");
    const KQValue straight = run.wire(0, 0, 0, 0, 0, 1, 0.001, 11);
    const KQValue arc = run.call("arcCard", reals({1, 0, 90, 0.002, 9, 0, 0, 0, 0, 0, 0}));
    const KQValue helix = run.call("helixCard", reals({0.1, 0.5, 0.1, 0.1, 0.002, 21, 0, 0, 0, 0, 0, 3}));
    run.call("voltageFeed", {straight, num(1), num(0)});
    run.call("currentFeed", {arc, num(1), num(0)});
    run.call("currentFeed", {helix, num(1), num(0)});
    const auto deck = deckOf(run);
    const auto gw = cardsNamed(deck, "GW");
    ASSERT_EQ(gw.size(), 3u);
    // Tags after the model's three, in element order, each wire one step higher.
    EXPECT_EQ(gw[1], "GW  4    3  1000.000  1000.000  1000.000  1000.020  1000.020  1000.020  0.002000");
    EXPECT_EQ(gw[2], "GW  5    3  1000.000  1000.000  1000.500  1000.020  1000.020  1000.520  0.002000");
    std::vector<std::int64_t> recordedTags;
    // The run also records its auxiliary wires as exceptions. Only the current-source kind is
    // collected, so that other records cannot disturb the comparison.
    for (const auto& e : run.stack->exceptions()) {
        if (e->wireType() == Exception::kCurrentSource) recordedTags.push_back(e->tag());
    }
    std::sort(recordedTags.begin(), recordedTags.end());
    // Removing duplicates works on neighbours only, so the sort above must come first. It lets a
    // tag be recorded more than once and still compare equal to 4 and 5.
    recordedTags.erase(std::unique(recordedTags.begin(), recordedTags.end()), recordedTags.end());
    EXPECT_EQ(recordedTags, (std::vector<std::int64_t>{4, 5}));
    // The networks tie segment 2, the middle of three, on each auxiliary wire to the centre of the
    // fed element: segment 5 of 9 on the arc with tag 2 and 11 of 21 on the helix with tag 3.
    EXPECT_EQ(cardsNamed(deck, "NT"),
              (std::vector<std::string>{
                  "NT  4    2    2    5  0.000000  0.000000  0.000000  1.000000  0.000000  0.000000",
                  "NT  5    2    3   11  0.000000  0.000000  0.000000  1.000000  0.000000  0.000000"}));
    // The solver takes the deck, auxiliary wires and all.
    const std::string path = scratchPath("current_feeds.deck");
    {
        // The inner block closes the stream, which flushes the cards to disk before the solver
        // opens the file.
        std::ofstream out(path);
        for (const std::string& card : deck) out << card << "\n";
    }
    EXPECT_EQ(qir2c::dbl::solver_run(path.c_str(), (path + ".lst").c_str(), 1), 0);
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".lst");
}

// The same call gives two card layouts, chosen by the engine passed when the deck is written. One
// carries the spacing 0.1 itself, the other the turns, 0.5 / 0.1 = 5. Start and end radius differ
// so that swapped fields would show.
TEST(ShapedElements, HelixLayoutFollowsTheDeckEngine) {
    struct Case {
        std::int64_t engine;
        const char* card;
    };
    const Case cases[] = {
        // Spacing, length, then start radius in x and y, end radius in x and y, wire radius.
        {ApplicationContext::kInProcessEngine,
         "GH  1   21  0.100000  0.500000  0.100000  0.100000  0.200000  0.200000  0.002000"},
        // Turns, length, start and end radius, the wire radius twice and the spiral type.
        {ApplicationContext::kExternalEngine,
         "GH  1   21  5.000000  0.500000  0.100000  0.200000  0.002000  0.002000         1"},
    };
    for (const Case& c : cases) {
        ModelRun run;
        const KQValue h = run.call("helixCard", reals({0.1, 0.5, 0.1, 0.2, 0.002, 21, 0, 0, 0, 0, 0, 0}));
        run.call("voltageFeed", {h, num(1), num(0)});
        EXPECT_EQ(cardsNamed(deckOf(run, c.engine), "GH"), std::vector<std::string>{c.card});
    }
}

TEST(RawCards, CardsAsGiven) {
    struct Case {
        const char* builtin;
        std::vector<KQValue> args;
        const char* card;
    };
    // Raw cards are padded with blanks to the full width for fields that were not given, so the
    // trailing blanks in the expected text are part of the comparison.
    const Case cases[] = {
        {"gwCard", reals({1, 21, 0, 0, -5, 0, 0, 5, 0.001}),
         "GW  1   21  0.000000  0.000000  -5.00000  0.000000  0.000000  5.000000  0.001000"},
        {"gsCard", reals({0.3048}),
         "GS  0    0  0.304800                                                            "},
        {"spCard", reals({7, 1, 2, 3, 4, 5, 6}),
         "SP  0    7  1.000000  2.000000  3.000000  4.000000  5.000000  6.000000          "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        run.call(c.builtin, c.args);
        const auto deck = deckOf(run);
        ASSERT_GE(deck.size(), 3u);
        EXPECT_EQ(deck[2], c.card);
    }
    // The raw GW card reads like the wire element's of the same fields.
    ModelRun run;
    // Only 80 columns are compared: 10 for the name and integers plus seven real fields of 10.
    run.wire(0, 0, -5, 0, 0, 5, 0.001, 21);
    EXPECT_EQ(deckOf(run)[2].substr(0, 80), cases[0].card);
}

// Tag 7 in the raw GW card is just text for the deck and does not advance the tag count, so the
// wire created after it still gets tag 1. The raw EX card refers to that 7 and to segment 6, the
// middle of 11.
TEST(RawCards, TakeNoTagsAndExcitationCardsCount) {
    ModelRun run;
    run.call("gwCard", reals({7, 11, 0, 0, 0, 0, 0, 1, 0.001}));
    run.call("exCard", reals({0, 7, 6, 0, 1, 0, 0, 0, 0, 0}));
    const KQValue w = run.wire(1, 0, 0, 1, 0, 1, 0.001, 5);
    EXPECT_EQ(std::dynamic_pointer_cast<KQWire>(w.elementValue())->tag(), 1);
    bool accepted = false;
    const auto deck = deckOf(run, ApplicationContext::kInProcessEngine, &accepted);
    EXPECT_TRUE(accepted);  // the raw EX card alone feeds the model
    EXPECT_EQ(cardsNamed(deck, "EX").size(), 1u);
}

// With a frequency-dependent network the deck makes one network pass per frequency, so two
// frequencies repeat the raw TL card twice. Otherwise one pass serves both. The raw LD card is
// written once in either case.
TEST(RawCards, NetworkCardsComeInEveryNetworkPassOnly) {
    for (const bool frequencyDependent : {false, true}) {
        SCOPED_TRACE(frequencyDependent);
        ModelRun run;
        run.call("addFrequency", {num(7)});
        run.call("addFrequency", {num(14)});
        run.call("tlCard", reals({1, 3, 2, 3, 50, 1, 0, 0, 0, 0}));
        run.call("ldCard", reals({5, 1, 1, 1, 50, 0, 0}));
        run.system->setHasFrequencyDependentNetwork(frequencyDependent);
        const auto deck = deckOf(run);
        const auto ge = std::find(deck.begin(), deck.end(), "GE -1");
        // The search must succeed before the slice below means anything: with no GE card it would
        // cover the whole deck.
        ASSERT_NE(ge, deck.end());
        // Raw network cards belong after the geometry, so none may appear before GE.
        EXPECT_EQ(cardsNamed(std::vector<std::string>(deck.begin(), ge), "TL").size(), 0u);
        EXPECT_EQ(cardsNamed(deck, "TL").size(), frequencyDependent ? 2u : 1u);
        EXPECT_EQ(cardsNamed(deck, "LD"),
                  std::vector<std::string>{
                      "LD  5    1    1    1  50.00000  0.000000  0.000000                              "});
    }
}

}  // namespace
}  // namespace kq
