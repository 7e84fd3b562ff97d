// The order in which the deck generator asks elements for their cards, shown with a
// stand-in element whose every card names the operation and the element that wrote it.

#include <gtest/gtest.h>

#include <filesystem>

#include "model/application_context.hpp"
#include "model/auxiliary_wire.hpp"
#include "model/card_format.hpp"
#include "model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::scratchPath;

class LabelledElement : public KQModelElement {
  public:
    // The name goes in front of every card, so the expected list can tell A's cards from B's
    // within one pass.
    explicit LabelledElement(std::string name) : name_(std::move(name)) {}
    Cards geometryCards() override { return {name_ + " geometry"}; }
    Cards excitationCards() override { return {name_ + " excitation"}; }
    Cards networkCardsForCurrentExcitation() override { return {name_ + " source network"}; }
    Cards loadCards() override { return {name_ + " load"}; }
    Cards loadCardsForInsulatedWire() override { return {name_ + " insulation"}; }
    // The frequency goes through formatCardField, which yields a ten-column field, so 7 becomes "
    // 7.000000" and the card reads "A network   7.000000" with three blanks.
    Cards networkCardsForFrequency(double f) override { return {name_ + " network " + formatCardField(f)}; }
    // Writing lastTag into the card shows which number the generator passed to each element: 2 for
    // A and 3 for B, although neither takes a tag itself.
    Cards currentGeometryCards(std::int64_t lastTag) override {
        return {name_ + " source wire after tag " + std::to_string(lastTag)};
    }

  private:
    std::string name_;
};

std::vector<std::string> deckOf(ModelRun& run) {
    const std::string path = scratchPath("order.deck");
    DeckOptions options;
    options.request3d = false;
    // A fixed timestamp makes the first card "CM date" on every run, so the whole deck can be
    // compared literally.
    options.timestamp = "date";
    KQDeck deck(path, options);
    // The EXPECT form is needed here, because the fatal ASSERT macros work only in functions
    // returning void.
    EXPECT_TRUE(deck.generateDeck(*run.stack));
    // There are two excitations per frequency, matching the two XQ cards the expected list holds
    // for each; 7 and 14 MHz give 4.
    EXPECT_EQ(deck.excitations(), 2 * static_cast<std::int64_t>(run.system->frequencyArray().size()));
    std::filesystem::remove(path);
    // The cards come from the deck object and not from the file, so the file may already be gone.
    // They are returned by value because the deck ends with this function.
    return deck.hollerithArray();
}

TEST(DeckOrder, PassesOverTheElementsAndTheFrequencyLoop) {
    // Both rounds build the same model; only the network cards of the second frequency may differ.
    for (const bool frequencyDependent : {false, true}) {
        SCOPED_TRACE(frequencyDependent ? "frequency-dependent networks" : "fixed networks");
        ModelRun run;
        run.call("freespace");
        run.call("addFrequency", {num(7)});
        run.call("addFrequency", {num(14)});
        run.call("useExtendedKernel", {num(1)});
        run.system->nextTag();  // two tags handed out before the deck
        run.system->nextTag();
        run.stack->appendGeometryElement(std::make_shared<LabelledElement>("A"));
        run.stack->appendGeometryElement(std::make_shared<LabelledElement>("B"));
        run.system->setHasFrequencyDependentNetwork(frequencyDependent);
        // The azimuth cut: one theta of 90 degrees and 360 phi values in steps of 1 degree, at a
        // distance of 5000.
        const std::string rp = "RP  0    1  360 1000    90.000     0.000     0.000     1.000 5.000E+03";
        // The elevation cut: 360 theta values starting at -90 degrees in steps of 1, with phi held
        // at 0.
        const std::string rpe = "RP  0  360    1 1000   -90.000     0.000     1.000     0.000 5.000E+03";
        // Geometry, source wires, insulation and loads are separate passes over the elements, so
        // B's card follows A's in each. Network cards are different: one pass asks each element
        // for both kinds, which puts A's source network before B's network.
        std::vector<std::string> expected = {"CM date",
                                             "CE Kalvor",
                                             "A geometry",
                                             "B geometry",
                                             "A source wire after tag 2",
                                             "B source wire after tag 3",
                                             "GE  0",
                                             "EK  0",
                                             "A insulation",
                                             "B insulation",
                                             "A load",
                                             "B load",
                                             "A network   7.000000",
                                             "A source network",
                                             "B network   7.000000",
                                             "B source network",
                                             "FR  0    1    0    0  7.000000  0.000000",
                                             "A excitation",
                                             "B excitation",
                                             "XQ",
                                             rp,
                                             rpe,
                                             "XQ"};
        // Fixed networks keep the cards written for 7 MHz. Frequency-dependent ones are written
        // again for 14 MHz, ahead of the FR card of that frequency.
        if (frequencyDependent) {
            for (const char* card :
                 {"A network   14.00000", "A source network", "B network   14.00000", "B source network"}) {
                expected.push_back(card);
            }
        }
        // The second frequency repeats FR, the excitations, both XQ cards and both patterns, but
        // no geometry or loads. EN closes the deck once, after the last frequency.
        for (const std::string& card : {std::string("FR  0    1    0    0  14.00000  0.000000"),
                                        std::string("A excitation"), std::string("B excitation"),
                                        std::string("XQ"), rp, rpe, std::string("XQ"), std::string("EN")}) {
            expected.push_back(card);
        }
        EXPECT_EQ(deckOf(run), expected);
    }
}

TEST(DeckOrder, RadialWiresFollowTheCurrentSourceWires) {
    ModelRun run;
    run.call("freespace");
    // The two model wires take tags 1 and 2. Feeding this one with a current adds a source wire
    // with tag 3, while the voltage feed adds none, so radials start at tag 4.
    const KQValue w = run.wire(0, 0, 1, 0, 0, 11, 0.005, 21);
    run.call("currentFeed", {w, num(1), num(0)});
    run.call("voltageFeed", {run.wire(3, 0, 1, 3, 0, 11, 0.005, 21), num(1), num(0)});
    // Two radials of length 5.5 take tags 4 and 5, with 6 segments each.
    run.call("radials", {num(0), num(0), num(0), num(5.5), num(0.001), num(2)});
    run.call("radials", {num(1), num(1), num(0), num(0), num(0.001), num(3)});  // length 0: no cards
    // This radial gets tag 6, which shows that the set of length 0 used up no tags. Its length of
    // 30 gives 21 segments.
    run.call("radials", {num(0), num(0), num(0), num(30), num(0.001), num(1)});
    const std::string path = scratchPath("radials.deck");
    DeckOptions options;
    options.timestamp = "date";
    KQDeck deck(path, options);
    ASSERT_TRUE(deck.generateDeck(*run.stack));
    std::filesystem::remove(path);
    const Cards& cards = deck.hollerithArray();
    ASSERT_GE(cards.size(), 8u);
    // Index 4 follows the CM and CE cards and the two model wires. The first ten columns hold the
    // card name, tag and segment count.
    EXPECT_EQ(cards[4].substr(0, 10), "GW  3    3");  // the current-source wire
    EXPECT_EQ(cards[5], "GW  4    6  0.000000  0.000000  0.000000  5.500000  0.000000  0.000000  0.001000");
    EXPECT_EQ(cards[6].substr(0, 10), "GW  5    6");
    EXPECT_EQ(cards[7], "GW  6   21  0.000000  0.000000  0.000000  30.00000  0.000000  0.000000  0.001000");
    EXPECT_EQ(cards[8], "GE  0");
    std::vector<std::int64_t> radialTags;
    for (const auto& e : run.stack->exceptions()) {
        // The records hold other kinds of wire too, so they are filtered by type before the tags
        // are compared with those on the GW cards.
        if (e->wireType() == Exception::kRadial) radialTags.push_back(e->tag());
    }
    EXPECT_EQ(radialTags, (std::vector<std::int64_t>{4, 5, 6}));
}

}  // namespace
}  // namespace kq
