// What the command cards store: source, network, load and sheath groups, the ground and
// its table-file name, print control, pattern requests and the growth of the tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "deck_harness.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "recording_neighbours.hpp"

namespace qir42::testing {
namespace {

// Checks how control cards end up in the fields of the shared data modules. Each deck is the two
// wires below, then the cards under test, then EN, and goes through run_deck_text with a
// recording_neighbours object as its services. The modules are globals that outlive the run, so
// the expectations read them directly once it has returned. The wires give six segments: 1 to 5
// belong to tag 1 and are centred on the origin, and 6 is the whole of tag 2, at x = 2. The
// expected segment numbers and lengths depend on this geometry.
const std::string kTwoWires = "GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGW 2 1 2 0 -0.05 2 0 0.05 0.001\nGE\n";

struct store_case {
    // Becomes the last part of the test's name through the generator at the end of the list, so it
    // must be unique there and hold no spaces or punctuation.
    const char* name;
    // Takes no argument because it reads the global modules. It must be called after the run,
    // since before it they still hold what an earlier deck left.
    std::string cards;
    std::function<void()> check;
};

class CardStores : public ::testing::TestWithParam<store_case> {};

TEST_P(CardStores, CardsLeaveTheirRequest) {
    recording_neighbours stub;
    const deck_result r = run_deck_text(kTwoWires + GetParam().cards + "EN\n", stub);
    EXPECT_EQ(r.status, 0);
    // Status 0 is not enough: a run that stops at an unreadable number also exits with 0 and
    // leaves its PARSIT message in the listing. Without this line a mistyped card could pass on
    // values left by an earlier case.
    EXPECT_EQ(r.listing.find("PARSIT"), std::string::npos) << r.listing;
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(
    Decks, CardStores,
    ::testing::Values(store_case{"TwoExCardsInARowGiveTwoSources", "EX 0 1 1 0 1.0\nEX 0 1 2 0 1.0\n",
                                 [] { EXPECT_EQ(source_mod.nsorc, 2); }},
                      store_case{"AnExAfterAnotherCardStartsANewTable",
                                 "EX 0 1 1 0 1.0\nLD 0 1 1 1 5.0\nEX 0 1 2 0 1.0\n",
                                 [] {
                                     // The LD between the two EX cards breaks the group, so the
                                     // second EX replaces the first source instead of joining it.
                                     // Position 2 of tag 1 is segment 2, hence 2.0.
                                     EXPECT_EQ(source_mod.nsorc, 1);
                                     EXPECT_DOUBLE_EQ(source_mod.psor1(1), 2.0);
                                 }},
                      store_case{"AZeroVoltageReadsAsOneVolt", "EX 0 1 3 0 0 0\n",
                                 [] {
                                     // A source of 0 + j0 volts is replaced by 1 + j0, so only the
                                     // real part changes.
                                     EXPECT_EQ(source_mod.isortp(1), 1);
                                     EXPECT_DOUBLE_EQ(source_mod.psor2(1), 1.0);
                                     EXPECT_DOUBLE_EQ(source_mod.psor3(1), 0.0);
                                 }},
                      store_case{"PlaneWaveAngleStepsAndSense", "EX 3 3 2 0 10 20 30 10 45 0.5 2.0\n",
                                 [] {
                                     // The integers give the type, 3 theta steps and 2 phi steps.
                                     // Of the reals 10 20 30 10 45 0.5 2.0, the fourth and fifth
                                     // are the angle steps. The sixth, 0.5, is stored negated for
                                     // type 3, so the sign carries the sense of rotation, and the
                                     // seventh is stored unchanged.
                                     const auto& sm = source_mod;
                                     EXPECT_EQ(sm.isortp(1), 2);
                                     EXPECT_EQ(sm.nthinc, 3);
                                     EXPECT_EQ(sm.nphinc, 2);
                                     EXPECT_DOUBLE_EQ(sm.dthinc, 10.0);
                                     EXPECT_DOUBLE_EQ(sm.dphinc, 45.0);
                                     EXPECT_DOUBLE_EQ(sm.psor5(1), -0.5);
                                     EXPECT_DOUBLE_EQ(sm.psor4(1), 2.0);
                                     EXPECT_EQ(sm.nscinc, 1);
                                 }},
                      store_case{"TlWithoutLengthSpansTheSegmentCentres", "TL 1 3 2 1 -50.0 0\n",
                                 [] {
                                     // The minus sign of -50.0 is moved into the type, 3, and the
                                     // impedance is kept positive. Length 0 asks for the straight
                                     // distance between the centres: segment 3 lies at the origin
                                     // and segment 6 at x = 2, which gives 2.0.
                                     EXPECT_EQ(network_def.nonet, 1);
                                     EXPECT_EQ(network_def.netyp(1), 3);
                                     EXPECT_DOUBLE_EQ(network_def.tlzch(1), 50.0);
                                     EXPECT_NEAR(network_def.tllen(1), 2.0, 1e-12);
                                     EXPECT_EQ(network_def.iseg2(1), 6);
                                 }},
                      store_case{"NtMinusOneClearsTheNetworks", "TL 1 3 2 1 50.0 1.0\nEX 0 1 3 0 1\nNT -1\n",
                                 [] { EXPECT_EQ(network_def.nonet, 0); }},
                      store_case{"LdWithoutLastPositionLoadsOnePosition", "LD 5 1 3 0 1.0\n",
                                 [] {
                                     // The last position is 0 on the card, so it takes the value
                                     // of the first: the range becomes 3 to 3.
                                     EXPECT_EQ(zload_sheath.nload, 1);
                                     EXPECT_EQ(zload_sheath.ldtagf(1), 3);
                                     EXPECT_EQ(zload_sheath.ldtagt(1), 3);
                                 }},
                      store_case{"GnTwoWithABlankTextNamesTheTableFile", "GN 2 0 0 0 4.0 0.01\n",
                                 [] {
                                     EXPECT_EQ(gnd.ground_type, 2);
                                     EXPECT_EQ(gnd.ground_flag, 2);
                                     EXPECT_EQ(gndfil.base_name.trimmed(), "SOMD.QIR");
                                 }},
                      store_case{"GnOneWithRadialsSetsTheScreen", "GN 1 16 0 0 4.0 0.01 1.5 0.002\n",
                                 [] {
                                     EXPECT_EQ(gnd.radial_count, 16);
                                     EXPECT_DOUBLE_EQ(gnd.radial_length, 1.5);
                                     EXPECT_DOUBLE_EQ(gnd.radial_radius, 0.002);
                                 }},
                      store_case{"GnMinusOneAfterGnTwoIsFreeSpaceAndResetsTheGeneration",
                                 "GN 2 0 0 0 4.0 0.01\nGN -1\n",
                                 [] {
                                     // The GN 2 card goes first so that there is a ground and a
                                     // table file to undo. On a deck with GN -1 alone, these
                                     // values could simply be the starting ones.
                                     EXPECT_EQ(gnd.ground_type, 0);
                                     EXPECT_EQ(gnd.ground_flag, 1);
                                     EXPECT_EQ(gndfil.file_generation, 0);
                                 }},
                      store_case{"PtRangeOfATag", "PT 0 5 3 7\nPQ 0 0 0 0\n",
                                 [] {
                                     // The PT card names a first position, 3, and its flag stays
                                     // 0. The PQ card has zeros throughout, and its flag is stored
                                     // as -2.
                                     EXPECT_EQ(ptcont.curflag, 0);
                                     EXPECT_EQ(ptcont.curtag, 5);
                                     EXPECT_EQ(ptcont.curfirst, 3);
                                     EXPECT_EQ(ptcont.curlast, 7);
                                     EXPECT_EQ(ptcont.chgflag, -2);
                                 }},
                      store_case{"XqThreeSetsTwoCuts", "XQ 3\n",
                                 [] {
                                     // 91 angles in steps of 1 degree span 90 degrees of theta,
                                     // and the two phi values lie 90 degrees apart, which makes
                                     // two perpendicular cuts.
                                     EXPECT_EQ(rpdat.theta_count, 91);
                                     EXPECT_EQ(rpdat.phi_count, 2);
                                     EXPECT_DOUBLE_EQ(rpdat.phi_step, 90.0);
                                     EXPECT_DOUBLE_EQ(rpdat.theta_step, 1.0);
                                 }},
                      store_case{"RpDigitsOfTheFourthInteger", "RP 0 19 37 1111 0 0 5 10\n",
                                 [] {
                                     // The integer 1111 is taken apart digit by digit, one digit
                                     // to each of these four settings.
                                     EXPECT_EQ(rpdat.gain_axes, 1);
                                     EXPECT_EQ(rpdat.norm_mode, 1);
                                     EXPECT_EQ(rpdat.directive_flag, 1);
                                     EXPECT_EQ(rpdat.average_mode, 1);
                                     EXPECT_EQ(rpdat.theta_count, 19);
                                 }},
                      store_case{"RpAveragingNeedsTwoCountsEach", "RP 0 1 37 1 0 0 5 10\n",
                                 [] {
                                     // The last digit, 1, asks for averaging, but a single theta
                                     // value spans no area to average over. The request is dropped
                                     // to 0 although phi has 37 values, and the count itself stays
                                     // as given.
                                     EXPECT_EQ(rpdat.theta_count, 1);
                                     EXPECT_EQ(rpdat.average_mode, 0);
                                 }},
                      store_case{"UmWithZeroPermittivityIsFreeSpace", "UM 0 0 0 0 0 0.5\n",
                                 [] {
                                     // Permittivity 0 selects free space as a whole: it becomes 1,
                                     // and the conductivity 0.5 on the same card is discarded.
                                     EXPECT_DOUBLE_EQ(setgn.epsr_upper, 1.0);
                                     EXPECT_DOUBLE_EQ(setgn.sigma_upper, 0.0);
                                 }},
                      store_case{"JnAndVcSwitches", "JN 0\nVC 0\n",
                                 [] {
                                     EXPECT_EQ(setjn.junctionopt, 2);
                                     EXPECT_EQ(vlcapc.capmodel, 1);
                                 }}),
    [](const ::testing::TestParamInfo<store_case>& i) { return std::string(i.param.name); });

// The table starts with room for 200 sources, so card 201 forces it to grow to 400. Each voltage
// equals its card number, so entries 1 and 200 show that the old contents were carried over in
// place, and 201 that the new one landed behind them. The positions cycle through 2, 3, 4, 5, 1,
// so segments repeat, and a repeated segment still gets its own entry.
TEST(CardStores, A201stSourceDoublesTheTableAndKeepsTheFirst200) {
    std::string cards;
    for (int i = 1; i <= 201; ++i)
        cards += "EX 0 1 " + std::to_string(1 + i % 5) + " 0 " + std::to_string(i) + ".0\n";
    recording_neighbours stub;
    run_deck_text(kTwoWires + cards + "EN\n", stub);
    EXPECT_EQ(source_mod.nsorc, 201);
    EXPECT_EQ(source_mod.nsomax, 400);
    EXPECT_DOUBLE_EQ(source_mod.psor2(1), 1.0);
    EXPECT_DOUBLE_EQ(source_mod.psor2(200), 200.0);
    EXPECT_DOUBLE_EQ(source_mod.psor2(201), 201.0);
}

}  // namespace
}  // namespace qir42::testing
