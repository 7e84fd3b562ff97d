// Bad decks: each data error writes its message as the last text of the listing and
// the run returns its status; nothing after the error is read.
#include "solver_test_support.hpp"

namespace solver_test {
namespace {

// A table of faulty or early-ending decks drives one parameterised test, which runs each deck and
// compares the returned status and the tail of the listing. The suites follow the stages of a run:
// geometry cards, command cards, the solution and the opening comment cards. A row therefore has
// to be valid up to the card it is about, or an earlier stage would end the run with a different
// message. The last test stands outside the table because it looks for text anywhere in the
// listing and accepts any nonzero status.
struct DeckErrorCase {
    // Becomes the last part of the test name, so it may hold only letters, digits and underscores
    // and must be unique within its suite.
    const char* what;
    const char* deck;
    // Not always a failure code: a deck stopped by an XT card expects 0, most data errors expect
    // -1, and the refused GF and WG cards and decks that end too early in the comments have named
    // codes.
    int status;
    const char* ending;  // the listing ends with this text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeckErrorCase. Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const DeckErrorCase& c, std::ostream* os) { *os << c.what; }

// The fixture holds no state, so a case depends only on its own row and the cases can run in any
// order.
class DeckErrors : public testing::TestWithParam<DeckErrorCase> {};

TEST_P(DeckErrors, EndTheRunWithTheirMessage) {
    const DeckErrorCase& c = GetParam();
    // The deck is passed as text and the whole listing comes back as one string, so the echo of
    // earlier cards is there too; only its tail is compared below.
    const RunResult result = run_deck(c.deck);
    EXPECT_EQ(result.status, c.status);
    const std::string ending = c.ending;
    // This must stop the test, not just record a failure: the sizes are unsigned, so with a
    // listing shorter than the ending the subtraction below would wrap round and substr would
    // throw.
    ASSERT_GE(result.listing.size(), ending.size()) << result.listing;
    // Matching the tail rather than searching for the message also proves that nothing was written
    // after it, so even an extra newline at the end of the listing fails the case.
    EXPECT_EQ(result.listing.substr(result.listing.size() - ending.size()), ending) << result.listing;
}

// A valid wire with no GE after it. Used alone as a deck, it makes the reader run out of cards
// inside the geometry section.
constexpr const char* kWire = "GW 1 4 0 0 0 0 0 1 0.001\n";

// The tag rows sit just past the int range. Reflecting tag 2000000000 with an increment of
// 2000000000 gives 4000000000. With two planes the increment doubles for the second one, so 1 + 2
// * 1500000000 = 3000000001, although the first reflection still fits at 1500000001. Rotation goes
// down in steps: -2100000000 fits and -2200000000 does not. A wire radius of 0 announces a taper,
// so it needs a GC card next, and a GC card after any other radius is an error. The wire in
// below_ground starts 0.01 under the plane, ten times the joining tolerance of its segments of
// length 1.
INSTANTIATE_TEST_SUITE_P(
    Geometry, DeckErrors,
    testing::Values(
        DeckErrorCase{"unrecognised_card", "yz 1 2 3.5\n", -1,
                      "\n  GEOMETRY DATA CARD ERROR\n yz   1     2    3.50000    0.00000    0.00000    "
                      "0.00000    0.00000"
                      "    0.00000    0.00000"},
        DeckErrorCase{"gc_without_taper", "GW 1 4 0 0 0 0 0 1 0.001\nGC 0 0 2 1 1\n", -1,
                      "\n  GEOMETRY DATA CARD ERROR\n GC   0     0    2.00000    1.00000    1.00000    "
                      "0.00000    0.00000"
                      "    0.00000    0.00000"},
        DeckErrorCase{"taper_without_gc", "GW 1 4 0 0 0 0 0 1 0\nGE 0\n", -1, "\n  GEOMETRY DATA CARD ERROR"},
        DeckErrorCase{"gc_zero_radius", "GW 1 4 0 0 0 0 0 1 0\nGC 0 0 1 0.001 0\n", -1,
                      "RADIUS FROM:   0.00100 TO:   0.00000\n  GEOMETRY DATA CARD ERROR"},
        DeckErrorCase{"arc_over_360", "GA 1 36 1 0 360.00002 0.001\n", -1,
                      "\n  ERROR -- ARC ANGLE EXCEEDS 360 DEGREES"},
        DeckErrorCase{"move_unknown_tag", "GW 1 4 0 0 0 0 0 1 0.001\nGM 0 1 0 0 0 1 0 0 7\n", -1,
                      "\n\n  NO SEGMENT HAS AN ITAG OF 7"},
        DeckErrorCase{"negative_segments", "GW 1 -3 0 0 0 0 0 1 0.001\n", -1, "\n  COUNT -3 IS BELOW 0"},
        DeckErrorCase{"negative_arc_segments", "GA 1 -1 1 0 90 0.001\n", -1, "\n  COUNT -1 IS BELOW 0"},
        DeckErrorCase{"negative_helix_segments", "GH 1 -2 0.1 1 0.1 0.1 0.1 0.1 0.001\n", -1,
                      "\n  COUNT -2 IS BELOW 0"},
        DeckErrorCase{"negative_copies", "GW 1 4 0 0 0 0 0 1 0.001\nGM 1 -1 0 0 0 1 0 0 0\n", -1,
                      "\n  COUNT -1 IS BELOW 0"},
        DeckErrorCase{"rotation_without_sections", "GW 1 4 1 0 0 1 0 1 0.001\nGR 1 0\n", -1,
                      "\n  STRUCTURE ROTATED ABOUT Z-AXIS 0 TIMES - LABELS INCREMENTED BY 1\n\n"
                      "  GEOMETRY DATA CARD ERROR:\n  COUNT 0 IS BELOW 1"},
        DeckErrorCase{"patch_i1_not_zero", "SP 1 0 0 0 0 0 0 1\n", -1, "\n  PATCH DATA ERROR"},
        DeckErrorCase{
            "patch_shape_outside_0_to_3", "SP 0 4 0 0 0 1 0 0\nSC 0 0 1 1 0\n", -1,
            "BEFORE STRUCTURE INPUT IS ENDED\n\n  WIRE                                                       "
            "                          SEG FIRST  LAST  TAG\n   No:        X1         Y1         Z1     "
            "    X2         Y2         Z2       RADIUS   No:   SEG   SEG  No:\n  PATCH DATA ERROR"},
        DeckErrorCase{"patch_without_sc", "SP 0 1 0 0 0 1 0 0\nGE 0\n", -1,
                      "\n          0.00000     0.00000     0.00000    -1.00000     0.00000     0.00000\n  "
                      "PATCH DATA ERROR"},
        DeckErrorCase{"grid_without_patches", "SM 0 3 0 0 0 1 0 0\n", -1,
                      "     SURFACE - 0 BY 3 PATCHES\n  PATCH DATA ERROR"},
        DeckErrorCase{"sc_alone", "SC 0 0 1 1 0\n", -1, "\n  PATCH DATA ERROR"},
        DeckErrorCase{"quadrilateral_not_flat", "SP 0 3 0 0 0 1 0 0\nSC 0 0 1 1 0 0 1 0.1\n", -1,
                      "\n  ERROR -- CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE"},
        DeckErrorCase{"segment_crosses_symmetry_plane", "GW 1 1 0 0 -0.5 0 0 0.5 0.001\nGX 0 1\n", -1,
                      "\n  GEOMETRY DATA ERROR--SEGMENT 1 LIES IN PLANE OF SYMMETRY"},
        DeckErrorCase{"patch_in_symmetry_plane", "SP 0 0 0 1 1 90 0 1\nGX 0 100\n", -1,
                      "\n  GEOMETRY DATA ERROR--PATCH 1 LIES IN PLANE OF SYMMETRY"},
        DeckErrorCase{"below_ground", "GW 1 2 0 0 -0.01 0 0 1.99 0.001\nGE 1\n", -1,
                      "\n  GEOMETRY DATA ERROR -- SEGMENT 1 EXTENDS BELOW GROUND"},
        DeckErrorCase{"in_ground_plane", "GW 1 2 0 0 0 1 0 0 0.001\nGE 1\n", -1,
                      "\n  GEOMETRY DATA ERROR -- SEGMENT 1 LIES IN GROUND PLANE"},
        DeckErrorCase{"zero_radius", "GW 1 1 0 0 0 0 0 1 0.001\nGW 2 1 1 0 0 1 0 1 -1\nGE 0\n", -1,
                      "   -1.0000     0     2     0     2\n SEGMENT DATA ERROR"},
        DeckErrorCase{"zero_length", "GW 1 1 0 0 0 0 0 0 0.001\nGE 0\n", -1, "\n SEGMENT DATA ERROR"},
        DeckErrorCase{"reflected_tag_beyond_int",
                      "GW 2000000000 3 0 0.1 -0.25 0 0.1 0.25 0.001\nGX 2000000000 010\n", -1,
                      "\n  GEOMETRY DATA CARD ERROR:\n  TAG 4000000000 IS OUTSIDE THE INTEGER RANGE"},
        DeckErrorCase{"doubled_reflection_increment_beyond_int",
                      "GW 1 3 0.1 0.1 0.1 0.1 0.1 0.5 0.001\nGX 1500000000 011\n", -1,
                      "\n  GEOMETRY DATA CARD ERROR:\n  TAG 3000000001 IS OUTSIDE THE INTEGER RANGE"},
        DeckErrorCase{"moved_tag_beyond_int",
                      "GW 1 3 0 0.1 -0.25 0 0.1 0.25 0.001\nGM 2147483647 1 0 0 0 0 0 0 0\n", -1,
                      "\n  GEOMETRY DATA CARD ERROR:\n  TAG 2147483648 IS OUTSIDE THE INTEGER RANGE"},
        DeckErrorCase{"rotated_tag_below_int", "GW -2000000000 3 1 0 0 1 0 1 0.001\nGR -100000000 4\n", -1,
                      "\n  GEOMETRY DATA CARD ERROR:\n  TAG -2200000000 IS OUTSIDE THE INTEGER RANGE"},
        DeckErrorCase{"end_of_deck_in_geometry", kWire, -1,
                      "\n  GEOMETRY DATA CARD ERROR:\n  CARD'S MNEMONIC CODE TOO SHORT OR MISSING."},
        DeckErrorCase{"xt_in_geometry", "GW 1 4 0 0 0 0 0 1 0.001\nXT\nGE 0\n", 0,
                      "\n\n  qir2c: Exiting after an \"XT\" command in readgm()"},
        DeckErrorCase{"gf_refused", "GF\n", qir2c::kExitNgfNotSupported,
                      "BEFORE STRUCTURE INPUT IS ENDED\n"
                      "\n  WIRE                                                                              "
                      "   SEG FIRST"
                      "  LAST  TAG\n   No:        X1         Y1         Z1         X2         Y2         Z2  "
                      "     RADIUS"
                      "   No:   SEG   SEG  No:"}),
    [](const testing::TestParamInfo<DeckErrorCase>& info) { return std::string(info.param.what); });

// These decks close a valid geometry with GE, so the fault lies in a command card or in the run it
// starts. Point counts are products checked against a limit of 10000000: 2000000 cubed is
// 8000000000000000000 and still fits in 64 bits, whereas 2147483647 cubed does not and is held at
// 9223372036854775807. In the same way a count of 66 digits is read as 2147483647, and the
// frequency limit then refuses it. A tag of 0 makes the next number an absolute segment number,
// which is why 5 is compared with the 4 segments. The network of zero impedance fails only once XQ
// starts the solution.
INSTANTIATE_TEST_SUITE_P(
    Commands, DeckErrors,
    testing::Values(
        DeckErrorCase{"faulty_label_after_echo", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nZZ 1\n", -1,
                      "\n  DATA CARD No:   1 ZZ   1     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00 "
                      " 0.00000E+00"
                      "  0.00000E+00  0.00000E+00\n\n  FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"},
        DeckErrorCase{"load_steps_reversed", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nLD 0 1 3 2 50\n", -1,
                      "\n\n  DATA FAULT ON LOADING CARD No: 1: ITAG STEP1: 3 IS GREATER THAN ITAG STEP2: 2"},
        DeckErrorCase{"radials_with_sommerfeld",
                      "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nGN 2 8 0 0 13 0.005 5 0.001\n", -1,
                      "\n\n  RADIAL WIRE G.S. APPROXIMATION MAY NOT BE USED WITH SOMMERFELD GROUND OPTION"},
        DeckErrorCase{"source_on_missing_tag", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nEX 0 2 1 0 1\n", -1,
                      "\n\n  NO SEGMENT HAS AN ITAG OF 2"},
        DeckErrorCase{"source_position_zero", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nEX 0 1 0 0 1\n", -1,
                      "\n  CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST "
                      "NOT BE ZERO"},
        DeckErrorCase{"source_beyond_last_segment", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nEX 0 0 5 0 1\n", -1,
                      "\n\n  CHECK DATA, SEGMENT NUMBER 5 IS GREATER THAN THE NUMBER OF SEGMENTS 4"},
        DeckErrorCase{"network_beyond_last_segment", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nTL 0 1 0 9 50\n", -1,
                      "\n\n  CHECK DATA, SEGMENT NUMBER 9 IS GREATER THAN THE NUMBER OF SEGMENTS 4"},
        DeckErrorCase{"end_of_deck_without_en", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nFR 0 1 0 0 10\n", -1,
                      "\n  COMMAND DATA CARD ERROR:\n  CARD'S MNEMONIC CODE TOO SHORT OR MISSING."},
        DeckErrorCase{
            "sweep_beyond_frequency_limit",
            "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 2147483647 0 0 299.8 1.\nXQ\nEN\n", -1,
            "\n  COMMAND DATA CARD \"FR\" ERROR:\n  FREQUENCY COUNT 2147483647 IS BEYOND THE LIMIT 100000"},
        DeckErrorCase{
            "sweep_count_of_66_digits",
            "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 "
            "123456789012345678901234567890123456789012345678901234567890123456 0 0 299.8 1.\nXQ\nEN\n",
            -1, "\n  FREQUENCY COUNT 2147483647 IS BEYOND THE LIMIT 100000"},
        DeckErrorCase{
            "near_field_grid_beyond_point_limit",
            "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1\n"
            "NE 0 2000000 2000000 2000000 0 0 0 0.001 0.001 0.001\nEN\n",
            -1,
            "\n  COMMAND DATA CARD \"NE\" ERROR:\n  POINT COUNT 8000000000000000000 IS BEYOND THE LIMIT "
            "10000000"},
        DeckErrorCase{"near_field_product_saturates",
                      "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nNH 0 2147483647 2147483647 2147483647\nEN\n",
                      -1, "\n  POINT COUNT 9223372036854775807 IS BEYOND THE LIMIT 10000000"},
        DeckErrorCase{
            "pattern_grid_beyond_point_limit",
            "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1\nRP 0 100000 100000 1000 0 0 1 1\nEN\n",
            -1,
            "\n  COMMAND DATA CARD \"RP\" ERROR:\n  POINT COUNT 10000000000 IS BEYOND THE LIMIT 10000000"},
        DeckErrorCase{"network_of_zero_impedance",
                      "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nTL 1 2 1 1\nEX 0 1 1 0 1\nFR 0 1 0 0 299.8\nXQ\nEN\n",
                      -1, "\n\n  NETWORK ERROR: THE NETWORK EQUATIONS ARE SINGULAR - CHECK THE NETWORK DATA"},
        DeckErrorCase{"xt_in_commands", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nXT\nEN\n", 0,
                      "\n\n  qir2c: Exiting after an \"XT\" command in readgm()"},
        DeckErrorCase{"wg_refused", "GW 1 4 0 0 0 0 0 1 0.001\nGE 0\nWG\n", qir2c::kExitNgfNotSupported,
                      "\n  DATA CARD No:   1 WG   0     0     0     0  0.00000E+00  0.00000E+00  0.00000E+00 "
                      " 0.00000E+00"
                      "  0.00000E+00  0.00000E+00"}),
    [](const testing::TestParamInfo<DeckErrorCase>& info) { return std::string(info.param.what); });

#if !QIR2C_EXTENDED
// Near the largest double the solution overflows; the extended build has the range for it.
INSTANTIATE_TEST_SUITE_P(
    Solution, DeckErrors,
    testing::Values(DeckErrorCase{
        "excitation_beyond_the_arithmetic",
        "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1e308 1e308\nFR 0 1 0 0 299.8\nXQ\nEN\n", -1,
        "\n\n  SOLUTION ERROR: THE CURRENTS ARE NOT FINITE - CHECK THE EXCITATION DATA"}),
    [](const testing::TestParamInfo<DeckErrorCase>& info) { return std::string(info.param.what); });
#endif

// These decks stop before any geometry is read. A deck that runs out here returns kExitReadError
// and adds no message, so the listing ends with the last comment or, for an empty deck, with the
// bottom edge of the heading box. Running out in a later section gives -1 and a message instead.
// After a CM card only another comment card may follow: the GW card has the text after its label
// echoed like a comment, and then its label is refused with -4. XT as the very first card ends the
// run with status 0 and names main() in its message.
INSTANTIATE_TEST_SUITE_P(
    Comments, DeckErrors,
    testing::Values(DeckErrorCase{"xt_first", "XT\nGW 1 4 0 0 0 0 0 1 0.001\n", 0,
                                  "|______________________________________________|\n\n\n  qir2c: Exiting "
                                  "after an \"XT\" command in main()"},
                    DeckErrorCase{"comment_not_closed", "CM one\nGW 1 4 0 0 0 0 0 1 0.001\n", -4,
                                  "                               one\n                              "
                                  " 1 4 0 0 0 0 0 1 0.001\n\n\n  ERROR: INCORRECT LABEL FOR A COMMENT CARD"},
                    DeckErrorCase{"end_of_deck_in_comments", "CM one\n", qir2c::kExitReadError,
                                  "                               one\n"},
                    DeckErrorCase{"empty_deck", "", qir2c::kExitReadError,
                                  "|______________________________________________|\n"}),
    [](const testing::TestParamInfo<DeckErrorCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace solver_test

namespace solver_test {
namespace {

// A sweep that reaches frequencies at or below zero has no solution there; the run ends
// instead of integrating the kernels for ever over their reversed ranges.
TEST(DeckEnds, FrequencyBelowZeroEndsTheRun) {
    // The two numbers are the start and the step of a linear sweep of two frequencies. The first
    // pair stays at -9.8 for both, so the very first solution is already impossible. The second
    // pair gives 10 and then 10 - 20 = -10, so the run solves one ordinary frequency before it
    // reaches the negative one. Together they cover a bad start and a sweep that goes bad on the
    // way.
    for (const char* frequency : {"-09.8 0.", "10 -20."}) {
        // Both passes share the checks below, so a failure has to say which pair of numbers it
        // belongs to.
        SCOPED_TRACE(frequency);
        // The wire has 21 segments, and the source sits on segment 11, the middle one. Geometry
        // and excitation are both valid, which leaves the frequency as the only reason for the run
        // to end early.
        const RunResult result =
            run_deck(std::string("GW 1 21 0 0 -0.25 0 0 125 0.001\nGE 0\nEX 0 1 11 0 1\n") + "FR 0 2 0 0 " +
                     frequency + "\nXQ\nEN\n");
        // Only a nonzero status is required here, unlike in the table, where each row fixes the
        // exact value.
        EXPECT_NE(result.status, 0);
        // The search accepts the pivot message at any place, since the text around it is not part
        // of this check. It shows that the run got as far as reporting a pivot and did not stop
        // earlier at a card.
        EXPECT_NE(result.listing.find("PIVOT("), std::string::npos) << result.listing;
    }
}

}  // namespace
}  // namespace solver_test
