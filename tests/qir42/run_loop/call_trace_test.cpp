// The run loop's order of calls to the numerical routines, deck by deck: run levels,
// pending actions, the XQ skip rule, sweeps, near-field requests waiting for a sweep,
// PS, CP, WG, LD after a solution, NX and a deck without EN.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck_harness.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "recording_neighbours.hpp"

namespace qir42::testing {
namespace {

// One wire of five segments, which every deck of the traces starts with, so the cards of a case
// begin after GE. The expected calls depend on that 5: "fblock 5 5", "cmset 5" and "factrs 5 5"
// all change if the segment count does.
const std::string kDipole = "GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGE\n";
// The first two entries are what closing a structure gives, and the NX case shows the same pair in
// mid-run. The five closes after them end the run itself, which is why unit 11 appears twice. A
// run stopped by a faulty card makes only those last five.
const std::vector<std::string> kEnd = {"gn3tabwrite", "close 11", "close 11", "close 12",
                                       "close 13",    "close 14", "close 15"};

// Takes its list by value, so the caller's calls stay as they are and the closing ones go after
// them. The faulty-card case must not use it, as that run never reaches "gn3tabwrite".
std::vector<std::string> with_end(std::vector<std::string> calls) {
    calls.insert(calls.end(), kEnd.begin(), kEnd.end());
    return calls;
}

// The calls that set up and factor the matrix at one frequency. The 5s are fixed, so the
// three-segment structure after NX spells its calls out, as does the LD case, where "load" comes
// between "xkset" and "jnqset". The frequency is compared as text: "100", not "100.0".
std::vector<std::string> fill(const std::string& fmhz) {
    return {"setgnd " + fmhz, "inset", "xkset", "jnqset", "cmset 5", "factrs 5 5"};
}

// Joins call lists from left to right, so an expected trace reads in the order of the run. A bare
// braced list cannot be an operand of +, hence the std::vector<std::string> spelled out before
// each literal piece.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name becomes the end of the test's name, so it must be unique among the cases and hold only
// letters, digits or underscores. The calls are the whole trace expected, not an excerpt.
struct trace_case {
    const char* name;
    std::string cards;
    std::vector<std::string> calls;
};

class CallTrace : public ::testing::TestWithParam<trace_case> {};

// The lists are compared whole, so a missing, extra or swapped call fails the case. Status 0 is
// expected of the deck with the faulty card too. The listing is printed only on a mismatch.
TEST_P(CallTrace, DeckGivesItsCallsInOrder) {
    const trace_case& c = GetParam();
    recording_neighbours stub;
    const deck_result r = run_deck_text(kDipole + c.cards, stub);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(stub.calls, c.calls) << r.listing;
}

const std::string kSolve[] = {"etmns", "netwk"};

// In the sweep case, "fblock" comes once while the fill repeats at 100, 110 and 120, each with its
// own solution and near field. The plane wave steps phi fastest: thetas 10, 20, 30 and phis 20, 65
// give six solutions from a single fill. With WG first, the fourth number of "fblock" is 28125000,
// half of 56250000, where the other decks have 0. After a solution, EX costs only "etmns" and
// "netwk", whereas LD brings a new fill but no second "fblock".
INSTANTIATE_TEST_SUITE_P(
    Decks, CallTrace,
    ::testing::Values(
        trace_case{"SweepWithNearFieldsAtEachFrequency",
                   "EX 0 1 3 0 1.0\nFR 0 3 0 0 100.0 10.0\nNE 0 1 1 1 0 0 0\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("100") +
                            std::vector<std::string>{"etmns", "netwk", "nfpat"} + fill("110") +
                            std::vector<std::string>{"etmns", "netwk", "nfpat"} + fill("120") +
                            std::vector<std::string>{"etmns", "netwk", "nfpat"})},
        trace_case{"XqRightAfterRpIsIgnored", "EX 0 1 3 0 1.0\nRP 0 10 1 0 0 0 10 0\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk", "rdpat"})},
        trace_case{"XqAfterNearFieldWithOneFrequencyIsIgnored",
                   "EX 0 1 3 0 1.0\nNE 0 1 1 1 0 0 0\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk", "nfpat"})},
        trace_case{"PsAtLevelFourSetsUpAgainAndTheNextXqRefills", "EX 0 1 3 0 1.0\nXQ 0\nPS\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk", "setgnd 299.8", "inset", "xkset"} +
                            fill("299.8") + std::vector<std::string>{"etmns", "netwk"})},
        trace_case{"CpAtLevelOneFillsAndEvaluatesLinesFirstAtLevelFourAtOnce",
                   "EX 0 1 3 0 1.0\nTL 1 1 1 5 50.0\nCP 1 2 1 4\nEX 0 1 3 0 1.0\nXQ 0\nCP 1 1 1 5\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"settlx", "couple 1 2 1 4", "etmns", "settlx", "netwk",
                                                     "couple 1 1 1 5"})},
        trace_case{"WgFirstFillsWithHalfTheStorageReservedThenWritesAtOnce",
                   "EX 0 1 3 0 1.0\nWG\nWG NEXT.NGF\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 28125000 0"} + fill("299.8") +
                            std::vector<std::string>{"gfout []", "gfout [NEXT.NGF]"})},
        trace_case{"LdAfterXqRefillsWithoutANewLayout", "EX 0 1 3 0 1.0\nXQ 0\nLD 0 1 1 5 10.0\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk", "setgnd 299.8", "inset", "xkset",
                                                     "load 299.8", "jnqset", "cmset 5", "factrs 5 5", "etmns",
                                                     "netwk"})},
        trace_case{"ExAfterASolutionSolvesAgainWithoutAFill",
                   "EX 0 1 3 0 1.0\nXQ 0\nEX 0 1 2 0 1.0\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk", "etmns", "netwk"})},
        trace_case{
            "NxEndsTheStructureAndTheNextOnePlansItsOwnLayout",
            "EX 0 1 3 0 1.0\nXQ 0\nNX\nGW 2 3 0 0 0 0 0 1 0.001\nGE\nEX 0 2 2 0 1.0\nXQ 0\nEN\n",
            with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                     std::vector<std::string>{"etmns", "netwk", "gn3tabwrite", "close 11",
                                              "fblock 3 3 56250000 0 0", "setgnd 299.8", "inset", "xkset",
                                              "jnqset", "cmset 3", "factrs 3 3", "etmns", "netwk"})},
        trace_case{"DeckWithoutEnEndsAsEnWould", "EX 0 1 3 0 1.0\nXQ 0\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk"})},
        trace_case{"PlaneWaveWithStepCountsBelowOneMakesOnePass",
                   "EX 1 0 0 0 30.0 40.0 0 10.0 10.0\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns 30 40", "netwk"})},
        trace_case{"PlaneWaveSteppedOverThreeThetasAndTwoPhis",
                   "EX 1 3 2 0 10.0 20.0 0 10.0 45.0\nXQ 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns 10 20", "netwk", "etmns 10 65", "netwk",
                                                     "etmns 20 20", "netwk", "etmns 20 65", "netwk",
                                                     "etmns 30 20", "netwk", "etmns 30 65", "netwk"})},
        trace_case{"GdAboveLevelTwoSetsUpTheGroundAtOnce",
                   "EX 0 1 3 0 1.0\nXQ 0\nGD 1 0 0 0 4.0 0.01 5.0 1.0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk", "setgnd 299.8"})},
        trace_case{"RpAtLevelFourPrintsThePatternAtOnce", "EX 0 1 3 0 1.0\nXQ 0\nRP 0 10 1 0 0 0 10 0\nEN\n",
                   with_end(std::vector<std::string>{"fblock 5 5 56250000 0 0"} + fill("299.8") +
                            std::vector<std::string>{"etmns", "netwk", "rdpat"})},
        trace_case{"AFaultyCardStillDeletesTheScratchFiles",
                   "EX 0 1 3 0 1.0\nZZ\nEN\n",
                   {"close 11", "close 12", "close 13", "close 14", "close 15"}}),
    [](const ::testing::TestParamInfo<trace_case>& i) { return std::string(i.param.name); });

// Reads the shared data blocks the run leaves behind, which the call trace does not show.
TEST(RunLoopState, SweepLeavesOneFrequencyAtTheLastAndNoNearFieldRequest) {
    recording_neighbours stub;
    run_deck_text(kDipole + "EX 0 1 3 0 1.0\nFR 0 3 0 0 100.0 10.0\nNE 0 1 1 1 0 0 0\nXQ 0\nEN\n", stub);
    EXPECT_EQ(frqdat.freqcount, 1);
    // Three frequencies take two steps: 100 + 10 + 10 = 120. The start is left at the last one
    // solved, not one step past it.
    EXPECT_DOUBLE_EQ(frqdat.freqstart, 120.0);
    EXPECT_EQ(nfdat.near_kind, -1);
}

// The 1 in the first field of FR makes the step a factor: 100, 200, 400. As in the additive sweep,
// three frequencies take two steps, so the start ends at 400 and not 800.
TEST(RunLoopState, MultiplicativeSweepStepsByTheFactor) {
    recording_neighbours stub;
    run_deck_text(kDipole + "EX 0 1 3 0 1.0\nFR 1 3 0 0 100.0 2.0\nXQ 0\nEN\n", stub);
    EXPECT_DOUBLE_EQ(frqdat.freqstart, 400.0);
}

TEST(RunLoopState, XqWithoutFrCardSolvesAtTheDefaultFrequencyInFreeSpace) {
    recording_neighbours stub;
    run_deck_text(kDipole + "EX 0 1 3 0 1.0\nXQ 0\nEN\n", stub);
    ASSERT_GE(stub.calls.size(), 2u);
    // The trace shows this frequency as 299.8, but the stored value is slightly lower.
    // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so writing 299.8 here would fail.
    EXPECT_DOUBLE_EQ(frqdat.freqmhz, 299.79999924307776);
    EXPECT_EQ(gnd.ground_type, 0);
    EXPECT_EQ(gnd.ground_flag, 1);
}

// The LD card gives the run loading data to hold as well as the matrix. The second structure has
// geometry alone and asks for no solution, so what is checked at the end is what NX released or
// kept.
TEST(RunLoopState, NxReleasesTheStructureArraysOnlyWhenTheScratchFileClosed) {
    for (const bool close_fails : {false, true}) {
        recording_neighbours stub;
        // Only unit 11 refuses to close, the one closed when a structure ends. The arrays are then
        // expected to stay allocated, with the load limit still at 200 instead of 0.
        if (close_fails) stub.failing_closes.insert(11);
        run_deck_text(kDipole + "EX 0 1 3 0 1.0\nLD 0 1 1 5 10.0\nXQ 0\nNX\n" + kDipole, stub);
        EXPECT_EQ(cmarray.cm.allocated(), close_fails);
        EXPECT_EQ(cmarray.ip.allocated(), close_fails);
        EXPECT_EQ(zload_sheath.zarray.allocated(), close_fails);
        EXPECT_EQ(zload_sheath.maxload, close_fails ? 200 : 0);
    }
}

}  // namespace
}  // namespace qir42::testing
