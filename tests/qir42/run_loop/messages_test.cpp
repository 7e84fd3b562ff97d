// Lines of the listing that come from the run loop and the card handlers: the echo of a
// card on one or two lines, the notes and the error messages of the command cards, the
// run time, the receiving-pattern line without a plane wave, and the plot-file blocks.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "deck_harness.hpp"
#include "recording_neighbours.hpp"

namespace qir42::testing {
namespace {

// Runs short decks through run_deck_text with a recording_neighbours stub and compares whole lines
// of the listing or of the plot file. Every deck begins with kDipole, a 0.5 m wire of five
// segments whose GE closes the geometry, so the cards a test adds are command cards. The table of
// decks drives one parameterised test that asks only that each expected line occur somewhere. The
// run-time and plot-file tests depend on position instead: the last line, or fixed indices into
// blocks of 2 + 5 lines.
const std::string kDipole = "GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGE\n";

// getline drops the newline, so a text that ends in one gives no extra empty entry and back() is
// the last printed line, as the run-time test needs.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Compares complete lines, so the blanks that pad the second echo line on the right count as well.
bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : lines_of(text))
        if (l == line) return true;
    return false;
}

struct message_case {
    const char* name;
    // EN may be left out, as several of the error decks do.
    std::string cards;
    // Each must occur, in whatever order and among whatever other lines.
    std::vector<std::string> lines;
};

class ListingLines : public ::testing::TestWithParam<message_case> {};

TEST_P(ListingLines, DeckPrintsTheLines) {
    const message_case& c = GetParam();
    recording_neighbours stub;
    const deck_result r = run_deck_text(kDipole + c.cards, stub);
    // Status 0 is expected of the decks with error messages too: a card error shows in the
    // listing, not in the status.
    EXPECT_EQ(r.status, 0);
    for (const std::string& line : c.lines)
        EXPECT_TRUE(has_line(r.listing, line)) << "[" << line << "]\n" << r.listing;
}

// Five zero reals of 13 columns each, which follow a card's first real to fill the six reals of an
// echo line.
const std::string kZeros5 = "  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00";

// The 43 blanks of a second echo line equal the width before the first real, so the seventh real
// stands under it; a 40-column text field follows, as MY.NGF and 34 blanks. In the receiving cases
// 1.0050E-03 at -5.71 degrees is 1e-3 - j 1e-4 in polar form. The last deck solves with a plane
// wave at 10 and 20 degrees before EX 0 replaces it, so the old angles must not reappear. The
// names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Decks, ListingLines,
    ::testing::Values(
        message_case{"EchoOnOneLine",
                     "FR 0 1 0 0 299.8\nEN\n",
                     {" ***** INPUT LINE  1  FR   0    1    0    0  2.99800E+02" + kZeros5}},
        message_case{"EchoOfATextFieldOnTwoLines",
                     "WG MY.NGF\nEN\n",
                     {" ***** INPUT LINE  1  WG   0    0    0    0  0.00000E+00" + kZeros5,
                      std::string(43, ' ') + "  0.00000E+00  MY.NGF" + std::string(34, ' ')}},
        message_case{"EchoOfASeventhRealOnTwoLines",
                     "EX 1 1 1 0 10 20 30 0 0 0 2.5\nEN\n",
                     {" ***** INPUT LINE  1  EX   1    1    1    0  1.00000E+01  2.00000E+01  3.00000E+01"
                      "  0.00000E+00  0.00000E+00  0.00000E+00",
                      std::string(43, ' ') + "  2.50000E+00  " + std::string(40, ' ')}},
        message_case{"FaultyLabel",
                     "ZZ 1\nEN\n",
                     {"          MAIN: FAULTY INPUT COMMAND LABEL AFTER GEOMETRY SECTION"}},
        message_case{"EkNote", "EK\nEN\n", {" THE EK AND KH COMMANDS HAVE NO EFFECT IN QIR-4"}},
        message_case{
            "RsetexType", "EX 7 1 1\n", {" RSETEX: ERROR IN EX COMMAND - EXCITATION TYPE    7 IS INVALID"}},
        message_case{
            "RsetldRange",
            "LD 5 1 7 3 1.0\n",
            {"          RSETLD: DATA FAULT ON LD COMMAND NO.    1     ITAG STEP1=    7  IS GREATER THAN "
             "ITAG STEP2=    3"}},
        message_case{
            "RsetisRange",
            "IS 0 1 4 2 3.0 0 0.002\n",
            {"          RSETIS: DATA FAULT ON IS COMMAND NO.    1     ITAG STEP1=    4  IS GREATER THAN "
             "ITAG STEP2=    2"}},
        message_case{"IsegnoNoSuchSegment",
                     "EX 0 9 1 0 1.0\n",
                     {"          ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT REFERENCE OF      9      1"}},
        message_case{
            "IsegnoPositionZero",
            "EX 0 1 0 0 1.0\n",
            {"    ISEGNO: ERROR - PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST NOT "
             "BE ZERO"}},
        message_case{
            "RadialsOverASommerfeldGround",
            "GN 2 16 0 0 4.0 0.01 1.0 0.001\n",
            {" RSETGN: RADIAL WIRE G. S. APPROXIMATION MAY NOT BE USED WITH SOMMERFELD GROUND OPTION"}},
        message_case{"OneNearFieldRequestPerSweep",
                     "FR 0 2 0 0 100 10\nNE 0 1 1 1\nNE 0 2 1 1\nEN\n",
                     {" WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ONE NEAR FIELD REQUEST CAN BE USED -",
                      " LAST REQUEST READ IS USED"}},
        message_case{"NotLoaded",
                     "EX 0 1 3 0 1.0\nXQ 0\nEN\n",
                     {"                               - - - STRUCTURE IMPEDANCE LOADING - - -",
                      "                                   THIS STRUCTURE IS NOT LOADED"}},
        message_case{"ReceivingLineWithoutAPlaneWaveShowsZeroAngles",
                     "EX 0 1 3 0 1.0\nPT 1 0 1 1\nXQ 0\nEN\n",
                     {std::string(13, ' ') + "0.00" + std::string(6, ' ') + "0.00" + std::string(5, ' ') +
                      "1.0050E-03" + std::string(5, ' ') + "-5.71" + std::string(8, ' ') + "1"}},
        message_case{"ReceivingLineAfterThePlaneWaveTableWasReplaced",
                     "EX 1 1 1 0 10 20\nXQ 0\nEX 0 1 1 0 1.0\nPT 1 0 1 1\nXQ 0\nEN\n",
                     {std::string(13, ' ') + "0.00" + std::string(6, ' ') + "0.00" + std::string(5, ' ') +
                      "1.0050E-03" + std::string(5, ' ') + "-5.71" + std::string(8, ' ') + "1"}}),
    [](const ::testing::TestParamInfo<message_case>& i) { return std::string(i.param.name); });

TEST(RunTime, ClosingLineHasTenColumnsAndThreeDecimals) {
    // The line must close the listing whether EN or the end of the input stops the run.
    for (const std::string end : {"EN\n", ""}) {
        recording_neighbours stub;
        const deck_result r = run_deck_text(kDipole + "EX 0 1 3 0 1.0\nXQ 0\n" + end, stub);
        EXPECT_EQ(r.status, 0);
        const std::vector<std::string> lines = lines_of(r.listing);
        ASSERT_FALSE(lines.empty());
        // The braces repeat the blank before them. The pattern fixes the decimals but not the
        // width (nine blanks and 12.345 would match), so the length is checked separately.
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex(" RUN TIME = {1,9}[0-9]+\\.[0-9]{3}")))
            << lines.back();
        EXPECT_EQ(lines.back().size(), 21u);  // 11 characters of text and F10.3
    }
}

TEST(PlotFile, GeometryBlockAfterPlThenACurrentsBlockPerSolution) {
    recording_neighbours stub;
    const deck_result r =
        run_deck_text(kDipole + "PL 0\nPL 0\nEX 0 1 3 0 1.0\nXQ 0\nEN\n", stub, {"PLFIL.QIR"});
    ASSERT_EQ(r.files.size(), 1u);
    const std::vector<std::string> lines = lines_of(r.files[0]);
    // Two geometry blocks (the second PL keeps writing to the open file), one currents block.
    ASSERT_EQ(lines.size(), 2u * (2 + 5) + (2 + 5));
    // With a heading, a count and five rows per block, the blocks begin at indices 0, 7 and 14.
    EXPECT_EQ(lines[0], "***QIR4 GEOM        ");
    EXPECT_EQ(lines[1], "       5");
    // Segment 1 runs from z = -0.25 to -0.15: centre -0.2, length 0.1, direction +z. The last
    // integers are 0 for its free end, 2 for the neighbour at its other end, and tag 1.
    EXPECT_EQ(
        lines[2],
        "       1  0.00000E+00  0.00000E+00 -2.00000E-01  1.00000E-01  0.00000E+00  0.00000E+00  1.00000E+00"
        "       0       2       1");
    EXPECT_EQ(lines[7], "***QIR4 GEOM        ");
    EXPECT_EQ(lines[14], "***QIR4 CURRENT     ");
    // The deck has no FR card, so this is the frequency a run starts with.
    EXPECT_EQ(lines[15], "       5  2.99800E+02");
    EXPECT_EQ(lines[16].size(), 9u * 13u);
}

TEST(PlotFile, ALaterStructureOfTheSameNameGoesOnWritingTheFile) {
    recording_neighbours stub;
    const deck_result r = run_deck_text(kDipole + "PL 0\nNX\n" + kDipole + "PL 0\nEN\n", stub, {"PLFIL.QIR"});
    ASSERT_EQ(r.files.size(), 1u);
    const std::vector<std::string> lines = lines_of(r.files[0]);
    // No XQ, so no currents block. Starting the file afresh after NX would leave 7 lines instead
    // of 14.
    ASSERT_EQ(lines.size(), 2u * (2 + 5));
    EXPECT_EQ(lines[7], "***QIR4 GEOM        ");
}

}  // namespace
}  // namespace qir42::testing
