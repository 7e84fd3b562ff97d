// NT and TL cards of networks and transmission lines, the admittances of the RLC
// terminators at a frequency, and the frequency-dependent mark each network leaves on
// the run that made it (and on no other).

#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "model/card_format.hpp"
#include "model/network.hpp"
#include "model_run.hpp"

namespace kq {
namespace {

using testing::ModelRun;
using testing::num;
using testing::scratchPath;
using testing::whole;

// Builds the run's deck and keeps only the cards whose first two characters are NT or TL, in deck
// order. The cards come from the generator's own list, not from reading the file back, so the
// scratch file can be deleted before returning.
std::vector<std::string> networkCards(ModelRun& run) {
    const std::string path = scratchPath("network_cards.deck");
    std::vector<std::string> out;
    for (const std::string& card : run.deck(path)) {
        if (card.compare(0, 2, "NT") == 0 || card.compare(0, 2, "TL") == 0) out.push_back(card);
    }
    std::filesystem::remove(path);
    return out;
}

// The two element values a test joins. The expected cards below rely on their being tags 1 and 2.
struct TwoWires {
    KQValue a, b;
};

// Sets up the common model: two parallel 10 m wires, 10 m apart, of 21 segments each, with a 1 V
// feed on the first. With an odd count the centre is a whole segment, (21 + 1) / 2 = 11, which is
// the 11 in the expected cards.
TwoWires twoWires(ModelRun& run) {
    run.call("freespace");
    TwoWires w{run.wire(0, 0, 0, 0, 0, 10, 0.001, 21), run.wire(10, 0, 0, 10, 0, 10, 0.001, 21)};
    run.call("voltageFeed", {w.a, num(1), num(0)});
    return w;
}

TEST(NetworkCards, LinesAndMatricesBetweenTwoWires) {
    // Near 8192 a float moves in steps of about 0.00049, so this value becomes about 8191.99951.
    // To three decimals that is 8192.000, while the double gives 8191.999.
    const double z0 = 8191.9993;  // its single-precision value rounds differently in the card
    // Guards the longTransmissionLine case: if both precisions printed alike, that case could not
    // tell whether the impedance passed through single precision.
    ASSERT_NE(formatCardField(static_cast<float>(z0)), formatCardField(z0));
    struct Case {
        const char* builtin;
        bool atSegments;
        std::vector<KQValue> args;  // after the elements (and their segments)
        std::string card;
    };
    // A crossed line is expected as a negative impedance: 300 ohm gives -300.000. Where a builtin
    // takes no length or end admittances, those fields are zero.
    const std::vector<Case> cases = {
        {"transmissionLine",
         false,
         {num(50)},
         "TL  1   11    2   11  50.00000  0.000000  0.000000  0.000000  0.000000  0.000000"},
        {"crossedTransmissionLine",
         false,
         {num(300)},
         "TL  1   11    2   11  -300.000  0.000000  0.000000  0.000000  0.000000  0.000000"},
        {"longTransmissionLine",
         false,
         {num(z0), num(3)},
         "TL  1   11    2   11" + formatCardField(static_cast<float>(z0)) +
             "  3.000000  0.000000  0.000000  0.000000  0.000000"},
        {"crossedLongTransmissionLine",
         false,
         {num(75), num(3)},
         "TL  1   11    2   11  -75.0000  3.000000  0.000000  0.000000  0.000000  0.000000"},
        {"terminatedTransmissionLine",
         false,
         {num(50), num(3), num(0.01), num(0.02), num(0.03), num(0.04)},
         "TL  1   11    2   11  50.00000  3.000000  0.010000  0.020000  0.030000  0.040000"},
        {"crossedTerminatedTransmissionLine",
         false,
         {num(50), num(3), num(0.01), num(0), num(0), num(0)},
         "TL  1   11    2   11  -50.0000  3.000000  0.010000  0.000000  0.000000  0.000000"},
        {"transmissionLineAtSegments",
         true,
         {num(75), num(2.5)},
         "TL  1    1    2   21  75.00000  2.500000  0.000000  0.000000  0.000000  0.000000"},
        {"network",
         false,
         {num(0.1), num(0.2), num(0.3), num(0.4), num(0.5), num(0.6)},
         "NT  1   11    2   11  0.100000  0.200000  0.300000  0.400000  0.500000  0.600000"},
        {"networkAtSegments",
         true,
         {num(0.1), num(0), num(0), num(-0.4), num(0), num(0)},
         "NT  1   11    2    3  0.100000  0.000000  0.000000  -0.40000  0.000000  0.000000"},
    };
    // A fresh run for each case keeps the tags at 1 and 2 and leaves a single network in the deck.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ModelRun run;
        const TwoWires w = twoWires(run);
        const bool toSegment3 = std::string(c.builtin) == "networkAtSegments";
        // The AtSegments builtins take element, segment, element, segment. networkAtSegments
        // passes 0 and 3 and its card reads 11 and 3, so segment 0 selects the centre; the line
        // case passes 1 and 21, the two outer ends.
        std::vector<KQValue> args = c.atSegments ? std::vector<KQValue>{w.a, whole(toSegment3 ? 0 : 1), w.b,
                                                                        whole(toSegment3 ? 3 : 21)}
                                                 : std::vector<KQValue>{w.a, w.b};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run.call(c.builtin, args).integerValue(), 1);
        // Comparing the whole list also fails on a duplicate or an extra NT or TL card.
        EXPECT_EQ(networkCards(run), std::vector<std::string>{c.card});
        // Checked after the deck is written, so neither the call nor the deck generation may set
        // the mark for a network with fixed values.
        EXPECT_FALSE(run.system->hasFrequencyDependentNetwork());
    }
}

TEST(NetworkCards, APortWithoutATagWritesNoCard) {
    ModelRun run;
    const TwoWires w = twoWires(run);
    // Made directly on the system, so call() does not add this wire to the run's geometry
    // elements. Its tag is then forced to 0, which leaves the line's second port with nothing a
    // card could refer to.
    auto untagged = run.system->wireElement({20, 0, 0}, {20, 0, 10}, 0.001, 21);
    untagged->setTag(0);
    run.call("transmissionLine", {w.a, KQValue::valueWithElement(untagged), num(50)});
    EXPECT_TRUE(networkCards(run).empty());
}

TEST(NetworkCards, TheLibrarysOwnLineMakerJoinsTheCentres) {
    ModelRun run;
    const TwoWires w = twoWires(run);
    const auto a = std::dynamic_pointer_cast<KQWire>(w.a.elementValue());
    const auto b = std::dynamic_pointer_cast<KQWire>(w.b.elementValue());
    const auto line = run.system->newTransmissionline(a, b, 75);
    EXPECT_EQ(line->networkType(), KQNetwork::kTransmissionLine);
    // Segment 0 is stored as given and is resolved to the centre only in the card, where it
    // appears as 11.
    EXPECT_EQ(line->segment1(), 0);
    EXPECT_EQ(line->segment2(), 0);
    EXPECT_EQ(line->transmissionLine().z0, 75);
    EXPECT_EQ(line->transmissionLine().length, 0);
    EXPECT_EQ(line->port1(), a);
    EXPECT_EQ(line->port2(), b);
    // The line maker is called without the interpreter, so the test attaches the line to its first
    // wire itself before asking for the deck.
    a->addNetwork(line);
    EXPECT_EQ(networkCards(run),
              std::vector<std::string>{"TL  1   11    2   11  75.00000  0.000000  0.000000  "
                                       "0.000000  0.000000  0.000000"});
}

TEST(NetworkCards, TerminatorAdmittancesAtAFrequency) {
    ModelRun run;
    const TwoWires w = twoWires(run);
    const auto a = std::dynamic_pointer_cast<KQWire>(w.a.elementValue());
    const auto b = std::dynamic_pointer_cast<KQWire>(w.b.elementValue());
    const double f = 14.0;
    // The frequency is in MHz, hence the factor of a million. At 14 MHz omega is about 8.80e7
    // rad/s.
    const double omega = f * 6.283185307178 * 1000000.0;
    using Complex = std::complex<double>;
    struct Case {
        const char* name;
        std::int64_t type;
        double r, l, c;
        Complex y11;
    };
    // Reactance of 1 uH in series with 100 pF: about 87.96 - 113.68 = -25.7 ohm.
    const double x = 1e-6 * omega - 1 / (1e-10 * omega);
    // Zero parts are expected to act as tiny ones, not to divide by zero. A parallel L of 0 counts
    // as 1e-12 H, giving -1e12 / omega; a series C of 0 counts as 1e-14 F, giving -1e14 / omega
    // ohm; an R of 0 counts as 1e-8 ohm, giving 1e8 S in parallel.
    const Case cases[] = {
        {"parallel R", KQNetwork::kParallelTerminator, 50, 0, 0, Complex(0.02, -1e12 / omega)},
        {"parallel short", KQNetwork::kParallelTerminator, 0, 0, 0, Complex(1e8, -1e12 / omega)},
        {"parallel RLC", KQNetwork::kParallelTerminator, 100, 1e-6, 1e-10,
         Complex(0.01, 1e-10 * omega - 1 / (1e-6 * omega))},
        {"series, no C: almost open", KQNetwork::kSeriesTerminator, 50, 0, 0,
         1.0 / Complex(50, -1e14 / omega)},
        {"series RLC", KQNetwork::kSeriesTerminator, 20, 1e-6, 1e-10, 1.0 / Complex(20, x)},
        {"series, no R: 1e-8 ohm", KQNetwork::kSeriesTerminator, 0, 1e-6, 1e-10, 1.0 / Complex(1e-8, x)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The terminator sits on the centre of the first wire, while the second wire only supplies
        // the other port that a network must have.
        const auto n = KQNetwork::terminatorFrom(a, 0, b, 1, c.type, c.r, c.l, c.c, *run.system);
        const AdmittanceMatrix y = n->networkMatrix(f);
        // R, L and C are kept in single precision.
        EXPECT_LT(std::abs(Complex(y.y11r, y.y11i) - c.y11), 1e-6 * std::abs(c.y11));
        // These must be exactly zero, not merely small: any transfer or second-port admittance
        // would couple the terminator to the wire that only serves as its other port.
        EXPECT_EQ(y.y12r, 0.0);
        EXPECT_EQ(y.y12i, 0.0);
        EXPECT_EQ(y.y22r, 0.0);
        EXPECT_EQ(y.y22i, 0.0);
    }
}

TEST(NetworkCards, FrequencyDependentNetworksMarkOnlyTheRunThatMadeThem) {
    for (const char* builtin : {"lumpedParallelTermination", "coax"}) {
        SCOPED_TRACE(builtin);
        ModelRun mine(1);
        // Both runs exist before the network is made, so a mark kept in state shared between runs
        // would show up in this one.
        ModelRun other(2);
        const TwoWires w = twoWires(mine);
        twoWires(other);
        // The cable value is looked up in the globals of the same run that makes the call. The
        // termination needs only one wire, followed by R, L and C.
        const std::vector<KQValue> args =
            std::string(builtin) == "coax"
                ? std::vector<KQValue>{w.a, w.b, *mine.globals.containsIdent("RG58")->value()}
                : std::vector<KQValue>{w.a, num(50), num(0), num(0)};
        EXPECT_EQ(mine.call(builtin, args).integerValue(), 1)
            << ::testing::PrintToString(mine.stack->errors());
        // The mark is expected straight after the call, with no deck generated yet.
        EXPECT_TRUE(mine.system->hasFrequencyDependentNetwork());
        EXPECT_FALSE(other.system->hasFrequencyDependentNetwork());
    }
}

}  // namespace
}  // namespace kq
