// The wire element and its feeds, called the way the interpreter calls built-ins.

#include <gtest/gtest.h>

#include "model/auxiliary_wire.hpp"
#include "model/card_format.hpp"
#include "model_run.hpp"
#include "support/headless_model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::whole;

// Places wires and feeds through the built-ins, narrows the returned value to a KQWire (null when
// it holds no wire), and checks the wire's state and the exact text of its cards. The run carries
// the tag counter, the error list and the height of the current-source wires, so tests that depend
// on numbering start a new run. A feed is stored on its wire and replaces the one before it. For a
// current feed, currentGeometryCards comes first, since its argument decides the tag that the
// excitation and network cards then use. The geometry and model-name tests at the end need no run.
std::shared_ptr<KQWire> asWire(const KQValue& v) {
    return std::dynamic_pointer_cast<KQWire>(v.elementValue());
}

// An even count is raised by one, so that a middle segment exists: 20 becomes 21, and the feed
// sits on (21 + 1) / 2 = 11.
TEST(Wire, SegmentsAreOddAndTheFeedSitsAtTheCentre) {
    ModelRun run;
    const auto w = asWire(run.wire(0, 0, 0, 0, 0, 10, 0.001, 20));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->tag(), 1);
    EXPECT_EQ(w->segments(), 21);
    EXPECT_EQ(w->feedSegment(), 11);
    EXPECT_EQ(w->geometryCards(),
              Cards{"GW  1   21  0.000000  0.000000  0.000000  0.000000  0.000000  10.00000  0.001000"});
    // A count of 1 is already odd and stays. This wire takes the second tag, which the next line
    // counts.
    EXPECT_EQ(asWire(run.wire(0, 0, 0, 1, 0, 0, 0.001, 1))->segments(), 1);
    EXPECT_EQ(run.system->tags(), 2);
    EXPECT_DOUBLE_EQ(w->segmentLength(), 10.0 / 21);
    // The last segment maps to the wire's end at z = 10, not to the segment's own middle near
    // 9.76. Numbers outside the wire are clamped to its two ends.
    EXPECT_DOUBLE_EQ(w->coordAtSegment(21).z, 10.0);
    EXPECT_DOUBLE_EQ(w->coordAtSegment(99).z, 10.0);
    EXPECT_DOUBLE_EQ(w->coordAtSegment(-3).z, 0.0);
}

// The check comes before the rounding to odd: 0 is not raised to 1, and -1 is refused although it
// is odd. No tag is used up, so the numbering of later wires is unaffected.
TEST(Wire, SegmentCountsBelowOneAreRefusedWithoutATag) {
    for (const std::int64_t n : {0, -1, -20}) {
        ModelRun run;
        const KQValue v = run.wire(0, 0, 0, 0, 0, 10, 0.001, n);
        EXPECT_FALSE(v.elementValue()) << n;
        EXPECT_EQ(run.system->tags(), 0);
        EXPECT_EQ(run.stack->errors(),
                  std::vector<std::string>{"wire: the number of segments must be at least 1, not " +
                                           std::to_string(n)});
    }
}

TEST(Wire, UnregisteredWiresWriteNoCards) {
    ModelRun run;
    // Built directly instead of through a built-in, so it never receives a tag. Even with an
    // excitation set it must stay out of the deck, and its segment length reads 1000000, not 0.
    KQWire w(run.stack);
    w.setExcitation(KQExcitation::initWithTypeRealImag(KQExcitation::kVoltage, 1, 0), 0);
    EXPECT_TRUE(w.geometryCards().empty());
    EXPECT_TRUE(w.excitationCards().empty());
    EXPECT_EQ(w.segmentLength(), 1000000.0);
}

TEST(Wire, GmCardOnlyForARealMove) {
    ModelRun run;
    const auto w = asWire(run.wire(0, 0, 0, 0, 0, 10, 0.001, 21));
    // An angle this small counts as no rotation, so no GM card is written for it.
    w->setRotate({0, 0, 5e-8});
    EXPECT_FALSE(w->gmCard());
    w->setRotate({0, 0, 90});
    EXPECT_EQ(w->gmCard(),
              "GM  0    0  0.000000  0.000000  90.00000  0.000000  0.000000  0.000000  1.000000");
    EXPECT_EQ(w->geometryCards().size(), 2u);
}

TEST(Feeds, EachFeedBuiltinMakesItsExcitation) {
    struct FeedCase {
        const char* builtin;
        std::vector<double> numbers;
        std::int64_t type;
        std::int64_t feedSegment;
    };
    // A segment past the end (99) is clamped to 21, and segment 0 means the centre, 11. Phasor
    // feeds keep magnitude and angle as given: 45 is read back as 45, not converted to a real and
    // an imaginary part.
    const FeedCase cases[] = {
        {"voltageFeed", {1, -2}, KQExcitation::kVoltage, 11},
        {"currentFeed", {0.5, 0.25}, KQExcitation::kCurrent, 11},
        {"voltageFeedAtSegment", {1, 0, 99}, KQExcitation::kVoltage, 21},
        {"currentFeedAtSegment", {1, 0, 3}, KQExcitation::kCurrent, 3},
        {"voltageFeedAtSegment", {1, 0, 0}, KQExcitation::kVoltage, 11},
        {"currentFeedWithPhasor", {1, 45}, KQExcitation::kCurrentPhasor, 11},
        {"currentFeedWithPhasord", {1, 0.7}, KQExcitation::kCurrentPhasorDegrees, 11},
        {"incidentPlaneWave", {10, 20, 30}, KQExcitation::kLinearPlaneWave, 11},
        {"rightPolarizedIncidentPlaneWave", {10, 20, 30}, KQExcitation::kRightHandPlaneWave, 11},
        {"leftPolarizedIncidentPlaneWave", {10, 20, 30}, KQExcitation::kLeftHandPlaneWave, 11},
    };
    for (const FeedCase& c : cases) {
        ModelRun run;
        const KQValue wire = run.wire(0, 0, 0, 0, 0, 10, 0.001, 21);
        std::vector<KQValue> args{wire};
        for (const double x : c.numbers) args.push_back(num(x));
        EXPECT_EQ(run.call(c.builtin, args).integerValue(), 1) << c.builtin;
        const auto& feed = asWire(wire)->excitation();
        ASSERT_TRUE(feed) << c.builtin;
        EXPECT_EQ(feed->excitationType(), c.type) << c.builtin;
        EXPECT_EQ(asWire(wire)->feedSegment(), c.feedSegment) << c.builtin;
        // Relies on the three plane-wave constants being consecutive, with the linear one first
        // and the left-hand one last. Waves are read back as theta, phi and eta, other feeds as
        // real and imag.
        const bool wave =
            c.type >= KQExcitation::kLinearPlaneWave && c.type <= KQExcitation::kLeftHandPlaneWave;
        EXPECT_DOUBLE_EQ(wave ? feed->theta() : feed->real(), c.numbers[0]) << c.builtin;
        EXPECT_DOUBLE_EQ(wave ? feed->phi() : feed->imag(), c.numbers[1]) << c.builtin;
        if (wave) {
            EXPECT_DOUBLE_EQ(feed->eta(), c.numbers[2]) << c.builtin;
        }
        EXPECT_TRUE(run.stack->errors().empty()) << c.builtin;
    }
}

TEST(Feeds, WithoutAWireTheCallIsAnError) {
    // The second name is the one in the message; for the polarized waves it differs from the
    // built-in's own name. The argument 3 is a number, not an element, and the unused extra
    // argument of voltageFeed adds no error of its own.
    const std::pair<const char*, const char*> cases[] = {
        {"voltageFeed", "voltageFeed"},
        {"currentFeedAtSegment", "currentFeedAtSegment"},
        {"rightPolarizedIncidentPlaneWave", "rightHandPolarizedIncidentPlaneWave"},
        {"leftPolarizedIncidentPlaneWave", "leftHandPolarizedIncidentPlaneWave"},
    };
    for (const auto& [builtin, callName] : cases) {
        ModelRun run;
        const KQValue v = run.call(builtin, {whole(3), num(1), num(0), num(0)});
        EXPECT_EQ(v.type(), type::kUndefined);
        EXPECT_EQ(run.stack->errors(),
                  std::vector<std::string>{std::string("undefined element parameter (first argument) for '") +
                                           callName + "'"});
    }
}

TEST(Feeds, ASecondFeedIsReportedToTheRunsDocumentAndReplacesTheFirst) {
    ModelRun run;
    auto host = std::make_shared<headless::CollectingHost>();
    run.stack->setHost(host);
    const KQValue w = run.wire(0, 0, 0, 0, 0, 10, 0.001, 21);
    run.call("voltageFeed", {w, num(1), num(0)});
    EXPECT_TRUE(host->messages.empty());
    run.call("currentFeed", {w, num(2), num(0)});
    ASSERT_EQ(host->messages.size(), 1u);
    // rfind with position 0 tests for a prefix, so the rest of the message may change freely.
    EXPECT_EQ(host->messages[0].rfind("Two feeds (voltage or current feed) are placed on the same wire.", 0),
              0u);
    EXPECT_EQ(asWire(w)->excitation()->excitationType(), KQExcitation::kCurrent);
    EXPECT_TRUE(run.stack->errors().empty());  // only the log: the run goes on
}

// The source wire stands at the fed wire's midpoint, raised by 1000 and by a step that grows by
// 0.5 with each source, and runs parallel to the fed wire. The first has midpoint z 8, so its card
// spans 1008 -/+ 0.02; the second has midpoint z 5 and stands at 1005.5. The tag is the argument
// plus one, 11 here.
TEST(Feeds, CurrentSourceWiresStandHalfAMetreApartAcrossRuns) {
    ModelRun run;
    const double r = 0.002;
    auto heightsOfOneRun = [&] {
        // These resets also precede model() in the headless run. Neither takes back the height
        // step, so after two sources the next run's first wire stands at 8 + 1000 + 1.0 = 1009.
        run.stack->setGeometryElements({});
        run.system->clearRadialsAndPlots();
        const KQValue a = run.wire(1, 2, 3, 1, 2, 13, r, 21);  // vertical, midpoint z 8
        const KQValue b = run.wire(0, 0, 5, 10, 0, 5, r, 21);  // horizontal along x
        run.call("currentFeed", {a, num(1), num(0)});
        run.call("currentFeed", {b, num(1), num(0)});
        std::vector<Cards> cards;
        for (const KQValue& w : {a, b}) cards.push_back(asWire(w)->currentGeometryCards(10));
        return cards;
    };
    const auto first = heightsOfOneRun();
    EXPECT_EQ(first[0],
              Cards{"GW 11    3  1.000000  2.000000  1007.980  1.000000  2.000000  1008.020  0.002000"});
    EXPECT_EQ(first[1],
              Cards{"GW 11    3  4.980000  0.000000  1005.500  5.020000  0.000000  1005.500  0.002000"});
    const auto second = heightsOfOneRun();  // the next model run of the same compile
    EXPECT_EQ(second[0],
              Cards{"GW 11    3  1.000000  2.000000  1008.980  1.000000  2.000000  1009.020  0.002000"});
}

TEST(Feeds, ExcitationCardsOfEveryKind) {
    ModelRun run;
    const KQValue w = run.wire(0, 0, 0, 0, 0, 10, 0.001, 21);
    // The same wire is fed again each time, so each card shows only the latest feed.
    auto cardsFor = [&](const char* builtin, std::vector<KQValue> numbers) {
        std::vector<KQValue> args{w};
        args.insert(args.end(), numbers.begin(), numbers.end());
        run.call(builtin, args);
        return asWire(w)->excitationCards();
    };
    EXPECT_EQ(cardsFor("voltageFeed", {num(1), num(0)}),
              Cards{"EX  0    1   11    1  1.000000  0.000000                                        "});
    EXPECT_EQ(cardsFor("voltageFeed", {num(1), num(0)})[0].size(), 80u);
    // Numbers fill eight characters, so a minus sign costs a decimal: -45.0000 against 90.00000.
    // The linear wave stops after three numbers; the left-hand one goes on to the sixth, the axial
    // ratio 1.
    EXPECT_EQ(cardsFor("incidentPlaneWave", {num(90), num(0), num(-45)}),
              Cards{"EX  1    1    1    0  90.00000  0.000000  -45.0000                              "});
    EXPECT_EQ(cardsFor("leftPolarizedIncidentPlaneWave", {num(10), num(20), num(0)}),
              Cards{"EX  3    1    1    0  10.00000  20.00000  0.000000  0.000000  0.000000  1.000000"});
    EXPECT_TRUE(cardsFor("currentFeedWithPhasor", {num(1), num(0)}).empty());
    // The current source: the voltage j times the current, on segment 2 of its wire.
    run.call("currentFeed", {w, num(0.5), num(-0.25)});
    // Has to precede the two card calls below: the argument 4 gives the source wire tag 5, which
    // both cards name. The voltage is j(0.5 - 0.25j) = 0.25 + 0.5j.
    asWire(w)->currentGeometryCards(4);
    EXPECT_EQ(asWire(w)->excitationCards(),
              Cards{"EX  0    5    2    1  0.250000  0.500000                                        "});
    // Joins segment 2 of wire 5 to the fed segment 11 of wire 1. The lone 1 is the imaginary part
    // of the transfer admittance, through which the source voltage drives the current.
    EXPECT_EQ(asWire(w)->networkCardsForCurrentExcitation(),
              Cards{"NT  5    2    1   11  0.000000  0.000000  0.000000  1.000000  0.000000  0.000000"});
    EXPECT_EQ(run.stack->exceptions().size(), 2u);
}

TEST(Geometry, ShortenEndsLeavesAtLeastAShortPiece) {
    KQGeometry g({0, 0, 0}, {0, 0, 10});
    g.shortenEndsBy(1);
    EXPECT_DOUBLE_EQ(g.end1().z, 1);
    EXPECT_DOUBLE_EQ(g.end2().z, 9);
    // Only 8 is left, so taking 10 from each end would turn the piece around. It shrinks instead
    // to 0.02 about its midpoint, from 4.99 to 5.01.
    g.shortenEndsBy(10);
    EXPECT_NEAR(g.length(), 0.02, 1e-12);
    EXPECT_NEAR(g.midpoint().z, 5, 1e-12);
    // The vector starts at the midpoint of the first geometry; a null second one stands for the
    // origin.
    const auto v = KQWire::vectorTo(&g, nullptr);
    EXPECT_NEAR(v->end1().z, 5, 1e-12);
    EXPECT_DOUBLE_EQ(v->end2().z, 0);
    // The fraction 2.0 is clamped to the far end, and the second argument is then added to z: 5.01
    // + 1 = 6.01.
    EXPECT_DOUBLE_EQ(g.coordAtFraction(2.0, 1.0).z, g.end2().z + 1);
}

TEST(ModelName, CommentCardsOfAName) {
    struct NameCase {
        std::string name;
        Cards cards;
    };
    // The last line of a name goes on the CE card and the earlier ones on CM cards; a typed \n and
    // a real newline both split. A trailing \n therefore leaves an empty CE card. A tab becomes a
    // space, a carriage return disappears, and other bytes outside printable ASCII each become a
    // question mark, two for the accented letter. Text is cut at 77 characters, which with "CE "
    // makes 80 columns.
    const std::vector<NameCase> cases = {
        {"Dipole", {"CE Dipole"}},
        {"", {"CE "}},
        {"a\\nb\\nc", {"CM a", "CM b", "CE c"}},
        {"first\nsecond", {"CM first", "CE second"}},
        {"ends with\\n", {"CM ends with", "CE "}},
        {"tab\there\r\n\x01\xc3\xa9", {"CM tab here", "CE ???"}},
        {std::string(100, 'x'), {"CE " + std::string(77, 'x')}},
    };
    for (const NameCase& c : cases) EXPECT_EQ(KQDeck::commentCardsForModelName(c.name), c.cards) << c.name;
}

}  // namespace
}  // namespace kq
