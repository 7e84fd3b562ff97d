// The LD, IS and TL cards of loads, insulation and terminations, read from decks of model
// runs driven from C++: segment ranges and their defaults, the shorthand values, the
// per-engine insulation and the auxiliary wires of terminations.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/application_context.hpp"
#include "model/auxiliary_wire.hpp"
#include "model/card_format.hpp"
#include "model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::scratchPath;
using testing::whole;

// The cards of a run's deck whose first two letters are one of the given names.
std::vector<std::string> cardsNamed(ModelRun& run, std::initializer_list<const char*> names,
                                    std::int64_t engine = ApplicationContext::kInProcessEngine) {
    const std::string path = scratchPath("load_cards.deck");
    std::vector<std::string> out;
    // The deck is generated anew on each call, and the matching cards keep their order in it,
    // which the tests on order and index rely on.
    for (const std::string& card : run.deck(path, engine)) {
        for (const char* name : names) {
            // Two characters of the card are compared with the whole name, so a name must have
            // exactly two letters to match.
            if (card.compare(0, 2, name) == 0) out.push_back(card);
        }
    }
    std::filesystem::remove(path);
    return out;
}

// A card of ten-column fields padded with blank fields to its full width.
std::string padded(const std::string& card, int blankFields) {
    // A full card has 80 columns. An LD card with two values uses 20 + 2 * 10 = 40 of them, so it
    // needs 4 blank fields.
    return card + std::string(10 * blankFields, ' ');
}

// Three wires; the third, tag 3, has 21 segments and a feed.
KQValue thirdWire(ModelRun& run) {
    run.call("freespace");
    // Two other wires come first, so a card with tag 3 proves that the load found its own wire and
    // not simply the first one.
    run.wire(5, 0, 0, 5, 0, 10, 0.001, 21);
    run.wire(10, 0, 0, 10, 0, 10, 0.001, 21);
    const KQValue w = run.wire(0, 0, 0, 0, 0, 10, 0.001, 21);
    run.call("voltageFeed", {w, num(1), num(0)});
    return w;
}

TEST(LoadCards, RangesDefaultsAndShorthandValues) {
    struct Case {
        const char* builtin;
        std::vector<KQValue> args;  // after the wire
        std::string card;
    };
    // With 21 segments the middle one is 11, the default for lumped loads. A start of 0 also
    // selects it, whatever the end: 0 to 5 gives 11 to 11. Other bounds are clamped to the wire,
    // so 1 to 40 becomes 1 to 21 and -3 to 7 becomes 1 to 7. Segments 0 to 0 on a card mean the
    // whole wire. The resistive shorthand adds 1 H in parallel, about 89 megohms at 14.2 MHz, and
    // the inductive one adds 1 megohm.
    const std::vector<Case> cases = {
        {"impedanceLoad", {num(50), num(10)}, padded("LD  4    3   11   11  50.00000  10.00000", 4)},
        {"seriesLoadAtSegments",
         {num(10), num(0), num(0), whole(1), whole(0), whole(5)},
         padded("LD  0    3   11   11  10.00000  0.000000  0.000000", 3)},
        {"seriesLoadAtSegments",
         {num(10), num(0), num(0), whole(1), whole(1), whole(40)},
         padded("LD  0    3    1   21  10.00000  0.000000  0.000000", 3)},
        {"parallelLoadAtSegments",
         {num(10), num(1e-6), num(0), whole(0), whole(-3), whole(7)},
         padded("LD  1    3    1    7  10.00000 1.000E-06  0.000000", 3)},
        {"impedanceAtSegments",
         {num(5), num(-5), whole(4), whole(9)},
         padded("LD  4    3    4    9  5.000000  -5.00000", 4)},
        {"conductivityAtSegments",
         {num(5.8e7), whole(2), whole(30)},
         padded("LD  5    3    2   21 5.800E+07", 5)},
        {"conductivity", {num(5.8e7)}, padded("LD  5    3    0    0 5.800E+07", 5)},
        {"lumpedSeriesLoad",
         {num(1), num(2e-6), num(3e-12)},
         padded("LD  0    3   11   11  1.000000 2.000E-06 3.000E-12", 3)},
        {"lumpedParallelLoad",
         {num(1), num(2e-6), num(3e-12)},
         padded("LD  1    3   11   11  1.000000 2.000E-06 3.000E-12", 3)},
        {"distributedSeriesLoad",
         {num(1), num(2e-6), num(0)},
         padded("LD  2    3    0    0  1.000000 2.000E-06  0.000000", 3)},
        {"distributedParallelLoad",
         {num(1), num(2e-6), num(0)},
         padded("LD  3    3    0    0  1.000000 2.000E-06  0.000000", 3)},
        {"resistiveLoad", {num(75)}, padded("LD  1    3   11   11  75.00000  1.000000  0.000000", 3)},
        {"inductiveLoad", {num(2e-6)}, padded("LD  1    3   11   11 1.000E+06 2.000E-06  0.000000", 3)},
        {"capacitiveLoad", {num(1e-12)}, padded("LD  0    3   11   11  0.000000  0.000000 1.000E-12", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        // Each case gets a fresh run, so its deck can hold no LD card but its own.
        ModelRun run;
        // The wire is made first and becomes the leading argument; the values of the case follow
        // it.
        std::vector<KQValue> args{thirdWire(run)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run.call(c.builtin, args).integerValue(), 1);
        EXPECT_EQ(cardsNamed(run, {"LD"}), std::vector<std::string>{c.card});
    }
}

TEST(LoadCards, ImpedanceTerminationsWriteTLCardsToAuxiliaryWiresAbove) {
    ModelRun run;
    const KQValue w = thirdWire(run);
    run.call("impedanceTermination", {w, num(0), num(0)});      // a short: 5e7 S
    // The admittance is (100 - j100) / 20000 = 0.005 - j0.005 S, the pair expected on the second
    // TL card.
    run.call("impedanceTermination", {w, num(100), num(100)});  // 1 / (100 + j100)
    // Each line joins segment 11, the middle of the fed wire, to segment 2, the middle of a
    // three-segment auxiliary wire. The admittance fills the first end's pair of fields, and the
    // second end's pair stays 0.
    EXPECT_EQ(cardsNamed(run, {"TL"}),
              (std::vector<std::string>{
                  "TL  3   11    4    2     50.00     0.002 5.000E+07  0.000000  0.000000  0.000000",
                  "TL  3   11    5    2     50.00     0.002  0.005000  -0.00500  0.000000  0.000000"}));
    // Consecutive new tags, 0.5 m apart, beside the wire's midpoint (0, 0, 5).
    const auto cards = cardsNamed(run, {"GW"});
    // Three model wires and two auxiliary wires; the auxiliary ones come last.
    ASSERT_EQ(cards.size(), 5u);
    // The height is the midpoint's 5 plus 1000, and the second termination sits 0.5 higher at
    // 1005.5. The x values run from 0.005 to 0 beside the wire.
    EXPECT_EQ(cards[3], "GW  4    3  0.005000  0.000000  1005.000  0.000000  0.000000  1005.000  0.001000");
    EXPECT_EQ(cards[4], "GW  5    3  0.005000  0.000000  1005.500  0.000000  0.000000  1005.500  0.001000");
    const auto records = run.stack->exceptions();
    ASSERT_EQ(records.size(), 2u);
    // The records follow the order of the calls. They hold the auxiliary wire's tag and its
    // target's tag, with segment 0 stored even though the TL card names segment 11.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i]->wireType(), Exception::kTermination);
        EXPECT_EQ(records[i]->tag(), static_cast<std::int64_t>(4 + i));
        EXPECT_EQ(records[i]->tagOfTarget(), 3);
        EXPECT_EQ(records[i]->segmentOfTarget(), 0);
    }
}

TEST(LoadCards, RLCTerminationsJoinTheirAuxiliaryWireByATerminatorNetwork) {
    struct Case {
        const char* builtin;
        std::vector<KQValue> values;
        std::string y11;  // at 14.2 MHz
    };
    // The frequency in MHz becomes an angular frequency in radians per second, about 8.92e7.
    const double omega = 14.2 * 6.283185307178 * 1000000.0;
    // Each y11 is a parallel admittance, 1/R + j(omega C - 1/(omega L)). For 50 ohms that is 0.02
    // with the tiny -1/omega of 1 H; for 1 microhenry it is 1e-6, from 1 megohm, with about
    // -0.0112. In the last case the inductance of 0 counts as 1e-12 H, which gives the large term
    // -1e12/omega, about -11200.
    const std::vector<Case> cases = {
        {"resistiveTermination", {num(50)}, formatCardField(0.02) + formatCardField(-1 / omega)},
        {"inductiveTermination", {num(1e-6)}, formatCardField(1e-6) + formatCardField(-1 / (1e-6 * omega))},
        {"lumpedParallelTermination",
         {num(100), num(0), num(1e-10)},
         formatCardField(0.01) + formatCardField(1e-10 * omega - 1e12 / omega)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        const KQValue w = thirdWire(run);
        // The admittance depends on the frequency, so the run needs the same 14.2 MHz that omega
        // was computed from.
        run.call("setFrequency", {num(14.2)});
        std::vector<KQValue> args{w};
        args.insert(args.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(run.call(c.builtin, args).integerValue(), 1);
        // This flag makes the deck generator write the network cards again for each further
        // frequency. With the one frequency here, a single NT card remains.
        EXPECT_TRUE(run.system->hasFrequencyDependentNetwork());
        // The network runs from segment 11 of the wire to segment 1 of the auxiliary wire. Only
        // y11 is set; the pairs for y12 and y22 are 0.
        EXPECT_EQ(cardsNamed(run, {"NT"}),
                  std::vector<std::string>{"NT  3   11    4    1" + c.y11 +
                                           "  0.000000  0.000000  0.000000  0.000000"});
        const auto records = run.stack->exceptions();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->wireType(), Exception::kTermination);
        EXPECT_EQ(records[0]->tag(), 4);
        EXPECT_EQ(records[0]->tagOfTarget(), 3);
        EXPECT_EQ(records[0]->segmentOfTarget(), 0);
    }
}

// Puts the selected engine back when a test ends.
class EngineScope {
  public:
    // The current engine is saved in the initializer, before the body replaces it; the other way
    // round, the old choice would be lost.
    explicit EngineScope(std::int64_t engine) : saved_(ApplicationContext::sharedInstance().engine()) {
        ApplicationContext::sharedInstance().setEngineType(engine);
    }
    // The destructor also runs when a failed ASSERT leaves the test early, so later tests see the
    // engine they expect.
    ~EngineScope() { ApplicationContext::sharedInstance().setEngineType(saved_); }
    // A copy would restore the engine a second time, at the end of its own life.
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

  private:
    std::int64_t saved_;
};

TEST(LoadCards, InsulateFollowsTheEngineOfTheRun) {
    // The inductance per metre that stands in for the sheath: permittivity 2.3, velocity factor
    // 0.92 and a radius ratio of 2 give about 6.74e-8 H.
    const double l = 2e-7 * (1 - 1 / (0.92 * 0.92 * 2.3)) * std::log(0.002 / 0.001);
    {
        // The run's engine counts, not what the application has selected meanwhile.
        EngineScope selected(ApplicationContext::kInProcessEngine);
        ModelRun run;
        // The engine is set before insulate is called and is the one passed to the deck below, so
        // wire and deck agree on it.
        run.system->setRunEngine(ApplicationContext::kExternalEngine);
        const KQValue w = thirdWire(run);
        EXPECT_EQ(run.call("insulate", {w, num(2.3), num(0.01), num(0.002)}).integerValue(), 1);
        const auto cards = cardsNamed(run, {"IS", "LD", "GW"}, ApplicationContext::kExternalEngine);
        // Three GW cards and one IS card make four, so this engine gets no LD card for the sheath.
        ASSERT_EQ(cards.size(), 4u);
        // The radius is the last ten-column field of an 80-column GW card, and index 2 is the
        // insulated wire.
        EXPECT_EQ(cards[2].substr(70), "  0.001000");  // the radius as set
        EXPECT_EQ(cards[3], padded("IS  0    3    0    0  2.300000  0.010000  0.002000", 3));
    }
    {
        // The mirror case: the application selects the external engine while the run uses the
        // in-process one.
        EngineScope selected(ApplicationContext::kExternalEngine);
        ModelRun run;
        run.system->setRunEngine(ApplicationContext::kInProcessEngine);
        const KQValue w = thirdWire(run);
        EXPECT_EQ(run.call("insulate", {w, num(2.3), num(0.01), num(0.002)}).integerValue(), 1);
        const auto cards = cardsNamed(run, {"IS", "LD", "GW"});
        ASSERT_EQ(cards.size(), 4u);
        EXPECT_EQ(cards[2].substr(70), "  0.002000");  // the sheath's outer radius
        // The sheath becomes a distributed series load over the whole wire with resistance 0 and
        // inductance l. The conductivity of 0.01 appears nowhere on this card.
        EXPECT_EQ(cards[3], padded("LD  2    3    0    0  0.000000" + formatLoadField(l) + "  0.000000", 3));
    }
}

TEST(LoadCards, InsulationWithAnOuterRadiusInsideTheWire) {
    // Yurkov clamps the inductance at 0, Cebik goes negative; both still set the radius.
    const double q = 0.0005 / 0.001;
    // With q = 0.5 the logarithm is about -0.693, which makes the whole product negative, near
    // -7.93e-8 H.
    const double cebik = (1 - 1 / 2.3) * 2e-7 * std::pow(q * 2.3, 1.0 / 12) * std::log(q);
    // Without a negative value here, the Cebik case would no longer test what sets it apart from
    // the clamped one.
    ASSERT_LT(cebik, 0);
    struct Case {
        const char* builtin;
        std::vector<KQValue> args;
        double inductance;
    };
    const Case cases[] = {
        {"yurkovInsulate", {num(2.3), num(0.0005), num(0.92)}, 0.0},
        {"cebikInsulate", {num(2.3), num(0.0005)}, cebik},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        std::vector<KQValue> args{thirdWire(run)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run.call(c.builtin, args).integerValue(), 1);
        const auto cards = cardsNamed(run, {"LD", "GW"});
        ASSERT_EQ(cards.size(), 4u);
        // The wire was made with radius 0.001, so this smaller value shows that the outer radius
        // replaced it.
        EXPECT_EQ(cards[2].substr(70), "  5.00E-04");
        EXPECT_EQ(cards[3],
                  padded("LD  2    3    0    0  0.000000" + formatLoadField(c.inductance) + "  0.000000", 3));
    }
}

TEST(LoadCards, SheathCardsOfEveryWireComeBeforeTheFirstLoadCard) {
    ModelRun run;
    // The external engine is chosen because it gets IS cards for insulation, which the in-process
    // engine does not.
    run.system->setRunEngine(ApplicationContext::kExternalEngine);
    const KQValue w = thirdWire(run);
    // The fourth wire, with tag 4, puts a second sheath after the loaded wire.
    const KQValue other = run.wire(20, 0, 0, 20, 0, 10, 0.001, 21);
    // The load is set before either sheath and on the first insulated wire, so cards written in
    // call order or element by element would put LD too early.
    run.call("impedanceLoad", {w, num(50), num(0)});
    run.call("insulate", {w, num(3), num(0), num(0.003)});
    run.call("insulate", {other, num(2), num(0), num(0.002)});
    const auto cards = cardsNamed(run, {"IS", "LD"}, ApplicationContext::kExternalEngine);
    ASSERT_EQ(cards.size(), 3u);
    // Both sheaths come first, in the order of their wires, because insulation is collected from
    // all elements before any loads are.
    EXPECT_EQ(cards[0].substr(0, 10), "IS  0    3");
    EXPECT_EQ(cards[1].substr(0, 10), "IS  0    4");
    EXPECT_EQ(cards[2].substr(0, 10), "LD  4    3");
}

}  // namespace
}  // namespace kq
