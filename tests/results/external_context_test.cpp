// The qir42 listing parser over a whole hand-made listing (two frequencies) and over
// small listings for its own headings, columns and line spacing.
#include <gtest/gtest.h>

#include "listing_files.hpp"

namespace kalvor {
namespace {

using testing::fixturePath;
using testing::parseExternal;

// Parses the whole sweep fixture once and checks each kind of table on that one context, so a
// reader that stops too early or too late shows up in the counts below. Counts are asserted before
// their elements are indexed, since a short list would otherwise be read out of bounds.
TEST(ExternalListing, SweepOfTwoFrequencies) {
    // Made first, parsed afterwards: the qir42 table readers are the ones in force.
    const auto c = QIR4Context::create("yagi", "", fixturePath("qir42_sweep.txt"), "yagi.kq", {}, {},
                                       OutputContext::kExternalEngine);
    // The engine passed to create must survive parsing, because it is what selects the external
    // listing's headings and columns. The source name gains the suffix " (QIR-4)" here; the
    // in-process reading of the same file further down expects the bare "yagi.kq".
    EXPECT_EQ(c->engine(), OutputContext::kExternalEngine);
    EXPECT_EQ(c->source(), "yagi.kq (QIR-4)");
    // The comparison is exact, so the second value has to be written 7.1f: a float widened to
    // double is about 7.0999999, which is not equal to the double 7.1.
    EXPECT_EQ(c->frequencies(), (std::vector<double>{7.0, 7.1f}));
    ASSERT_EQ(c->arrayOfFeedpoints().size(), 2u);
    for (const FeedpointArrayPtr& table : c->arrayOfFeedpoints()) {
        ASSERT_EQ(table->size(), 2u);  // the " *" row is a current-slope source's
        EXPECT_EQ(table->front().info()->segment, 3);
        EXPECT_EQ(table->back().info()->tag, 2);
        EXPECT_EQ(table->back().info()->segment, 7);
    }
    // Index 1 is the table of the second frequency, so this value shows that the rows were read
    // afresh for it and not repeated from the first.
    EXPECT_DOUBLE_EQ(c->arrayOfFeedpoints()[1]->front().info()->zi, -8.75);
    // Structure: straight wires, the helix from its phrase, the arc from its own layout.
    ASSERT_EQ(c->structureElements().size(), 4u);
    // These pointers refer into the context's own elements and stay usable only while c is alive.
    // Segment ranges include both ends: 11 to 30 is twenty helix segments, and the arc follows on
    // at 31.
    const StructureInfo* helix = c->structureElements()[2].info();
    EXPECT_EQ(helix->startSegment, 11);
    EXPECT_EQ(helix->endSegment, 30);
    EXPECT_EQ(helix->tag, 3);
    const StructureInfo* arc = c->structureElements()[3].info();
    EXPECT_EQ(arc->startSegment, 31);
    EXPECT_EQ(arc->endSegment, 32);
    EXPECT_EQ(arc->tag, 4);
    EXPECT_FLOAT_EQ(c->structureElements()[0].info()->end[1].z, 1.5f);
    // Loads on every second line, twice.
    ASSERT_EQ(c->loads().size(), 6u);
    // Six loads are three rows for each of the two frequencies, so indexes 0 to 2 are the first
    // frequency's, in listing order.
    EXPECT_EQ(c->loads()[0].info()->type, kLoadSeries);
    EXPECT_EQ(c->loads()[1].info()->type, kLoadWireConductivity);
    EXPECT_EQ(c->loads()[2].info()->type, kLoadFixedImpedance);
    EXPECT_EQ(c->loads()[2].tag(), 4);
    EXPECT_TRUE(c->usesSommerfeld());
    EXPECT_DOUBLE_EQ(c->dielectricConstant(), 13);
    EXPECT_DOUBLE_EQ(c->conductivity(), 0.005);
    EXPECT_FLOAT_EQ(c->efficiency(), 94);
    EXPECT_DOUBLE_EQ(c->averageGain(), 1.912);  // the last one, over the whole sphere
    EXPECT_FLOAT_EQ(c->elapsedTime(), 12.345f);
    ASSERT_EQ(c->elevationPatterns().size(), 2u);
    EXPECT_EQ(c->elevationPatterns()[0]->count(), 10u);
    EXPECT_FLOAT_EQ(c->elevationPatterns()[0]->maxDBt(), 5.5f);
    EXPECT_FLOAT_EQ(c->elevationPatterns()[0]->thetaAtMaxGain(), 60);
    EXPECT_EQ(c->elevationPatterns()[1]->frequency(), 7.1f);
    // The five segments appear twice: once grouped, as a single group of five, and once as the
    // flat list of geometry elements. Both counts must agree.
    ASSERT_EQ(c->currentGroups().size(), 1u);
    EXPECT_EQ(c->currentGroups()[0].size(), 5u);
    EXPECT_EQ(c->geometryElements().size(), 5u);
}

// A listing qir42 wrote for a voltage source and a current-slope source (EX 5) on two
// monopoles: the slope source's row, marked with a star, is a feedpoint like the other.
TEST(ExternalListing, ACurrentSlopeSourceRowIsAFeedpoint) {
    const auto c = QIR4Context::create("ex5", "", fixturePath("qir42_slope_source.txt"), "ex5.deck", {}, {},
                                       OutputContext::kExternalEngine);
    // Both sources belong to one frequency, so they share one table, in listing order: the voltage
    // row first and the starred row second.
    ASSERT_EQ(c->arrayOfFeedpoints().size(), 1u);
    const FeedpointArray& table = *c->arrayOfFeedpoints()[0];
    ASSERT_EQ(table.size(), 2u);
    const FeedpointInfo* voltage = table[0].info();
    EXPECT_EQ(voltage->tag, 1);
    EXPECT_EQ(voltage->segment, 5);
    EXPECT_DOUBLE_EQ(voltage->zr, -38.5593);
    const FeedpointInfo* slope = table[1].info();
    EXPECT_EQ(slope->tag, 2);
    EXPECT_EQ(slope->segment, 10);
    EXPECT_DOUBLE_EQ(slope->vr, 0.5);
    EXPECT_DOUBLE_EQ(slope->vi, 0.5);
    EXPECT_DOUBLE_EQ(slope->zr, 36.304);
    EXPECT_DOUBLE_EQ(slope->zi, 10.6251);
    EXPECT_DOUBLE_EQ(slope->power, 6.34298e-3);
    // The star must not turn the row into a current source; the flag stays false although the row
    // was recognised by its mark.
    EXPECT_FALSE(slope->currentSource);
    EXPECT_NEAR(slope->frequency, 299.79, 0.01);
    // A star anywhere else is no mark: such a row still ends the table.
    std::string text = testing::readFile(fixturePath("qir42_slope_source.txt"));
    // The row is changed in memory and parsed again, so the fixture stays as it is. The assertion
    // guards the replace: if the text were not found, npos as a position would make it throw.
    const std::size_t row = text.find("     2 *  10");
    ASSERT_NE(row, std::string::npos);
    // Old and new text are both 12 characters long, so only the star moves, by one column, and the
    // numbers after it keep their places.
    text.replace(row, 12, "     2  * 10");
    // The table is cut short, not dropped: the voltage row read before the misplaced star remains,
    // which leaves one entry.
    EXPECT_EQ(parseExternal(text)->arrayOfFeedpoints()[0]->size(), 1u);
}

// Uses the base class's create without an engine argument on the same fixture. Headings and
// layouts differ between the two kinds of listing, so the tables must come out empty instead of
// being half read.
TEST(ExternalListing, TheSameTextReadAsAnInProcessListingFindsNoneOfItsTables) {
    const auto c = OutputContext::create("yagi", "", fixturePath("qir42_sweep.txt"), "yagi.kq", {}, {});
    EXPECT_TRUE(c->arrayOfFeedpoints().empty());
    EXPECT_TRUE(c->radiationPatterns().empty());
    EXPECT_TRUE(c->structureElements().empty());
    EXPECT_EQ(c->source(), "yagi.kq");
}

TEST(ExternalListing, RunTimeLine) {
    // The three cases are a padded number, a wider one that leaves a single blank after the equals
    // sign, and no number at all, which must give 0.
    EXPECT_FLOAT_EQ(parseExternal("\n RUN TIME =    12.345\n")->elapsedTime(), 12.345f);
    EXPECT_FLOAT_EQ(parseExternal("\n RUN TIME = 15000.000\n")->elapsedTime(), 15000);
    EXPECT_FLOAT_EQ(parseExternal("\n RUN TIME =\n")->elapsedTime(), 0);
}

// The shared heading is followed by different bodies, each parsed into a context of its own, so no
// ground setting can carry over from one case to the next.
TEST(ExternalListing, GroundBlocks) {
    const std::string heading = "                                  - - - ANTENNA ENVIRONMENT - - -\n";
    const auto gn3 =
        parseExternal(heading +
                      "\n"
                      "                                        FINITE GROUND.  SOMMERFELD SOLUTION GN3\n"
                      "                                        RELATIVE DIELECTRIC CONST.= 13.000\n"
                      "                                        CONDUCTIVITY= 0.500E-02 MHOS/METER\n");
    EXPECT_TRUE(gn3->usesSommerfeld());
    EXPECT_DOUBLE_EQ(gn3->dielectricConstant(), 13);
    EXPECT_DOUBLE_EQ(gn3->conductivity(), 0.005);
    const auto reflection = parseExternal(
        heading +
        "\n                                        FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION\n"
        "                                        CONDUCTIVITY= 0.100E-01 MHOS/METER\n");
    EXPECT_FALSE(reflection->usesSommerfeld());
    EXPECT_DOUBLE_EQ(reflection->conductivity(), 0.01);
    // Three empty lines in a row end the block.
    const auto empty =
        parseExternal(heading + "\n\n\n                                        PERFECT GROUND\n");
    // The ground line follows three empty lines and is not reached, so the context keeps its
    // starting values, among them a dielectric constant of 10. The next case has two empty lines
    // and is still read, which fixes the limit between two and three.
    EXPECT_FALSE(empty->perfectGround());
    EXPECT_DOUBLE_EQ(empty->dielectricConstant(), 10);
    const auto perfect =
        parseExternal(heading + "\n\n                                          PERFECT GROUND\n");
    EXPECT_TRUE(perfect->perfectGround());
}

// Builds a pattern listing whose column titles stand titleLine lines below the heading. The loop
// adds titleLine - 1 empty lines: 1 gives none, 6 gives five. The two data rows vary theta at a
// constant phi, which makes the result an elevation pattern.
std::string patternListing(int titleLine) {
    std::string text = "                                                - - - RADIATION PATTERNS - - -\n";
    for (int i = 1; i < titleLine; ++i) text += "\n";
    return text +
           "  - - ANGLES - -          - POWER GAINS -        - - - POLARIZATION - - -\n"
           "  THETA     PHI        VERT.   HOR.    TOTAL      AXIAL     TILT   SENSE\n"
           " DEGREES  DEGREES        DB      DB      DB       RATIO     DEG.\n"
           "   10.00     0.00     5.00 -999.99    5.00    0.00000     0.00  LINEAR    5.00000E-02    20.00\n"
           "   20.00     0.00     5.20 -999.99    5.20    0.00000     0.00  LINEAR    5.00000E-02    20.00\n"
           "\n";
}

TEST(ExternalListing, PatternColumnTitlesWithinSixLines) {
    EXPECT_EQ(parseExternal(patternListing(1))->elevationPatterns().size(), 1u);
    EXPECT_EQ(parseExternal(patternListing(3))->elevationPatterns().size(), 1u);
    // Six is the last distance accepted and seven the first refused, so the two calls together pin
    // the limit. The refused case looks at the list of all radiation patterns, so a pattern filed
    // under another kind would fail it too.
    EXPECT_EQ(parseExternal(patternListing(6))->elevationPatterns().size(), 1u);
    EXPECT_TRUE(parseExternal(patternListing(7))->radiationPatterns().empty());
}

TEST(ExternalListing, LoadingRowsStandOnEverySecondLine) {
    // Each row starts with a newline, which supplies the empty line before it. Padding to 102
    // characters puts the type text at offset 102, whatever the length of the numbers before it.
    const auto row = [](const char* type) {
        std::string r = "       1    3    3     5.0000E+01";
        r.resize(102, ' ');
        return "\n" + r + type + "\n";
    };
    const std::string table =
        "                               - - - STRUCTURE IMPEDANCE LOADING - - -\n\n\n"
        "       LOCATION          RESISTANCE   INDUCTANCE  CAPACITANCE\n"
        "    ITAG FROM THRU          OHMS        HENRYS       FARADS\n" +
        row(" SERIES ") + row("PARALLEL") + row("SOMETHING ELSE") + "\n    THIS IS NO LOAD ROW\n" +
        row("PARALLEL");
    const auto c = parseExternal(table);
    // Five lines stand where a row is due, but three loads are expected. An unknown type still
    // counts as a load, while the line that is no row ends the table, so the PARALLEL row after it
    // is not read.
    ASSERT_EQ(c->loads().size(), 3u);
    EXPECT_EQ(c->loads()[0].info()->type, kLoadSeries);
    EXPECT_EQ(c->loads()[1].info()->type, kLoadParallel);
    EXPECT_EQ(c->loads()[2].info()->type, kLoadUnknownExternal);
}

// Wire rows have their number ending in the sixth column, while the remarks and the GM data lines
// start further right. Those must be skipped even when they begin with a number, such as the 100.
// The "SEG." line, indented by two blanks only, ends the table, so wire 4 is left out.
TEST(ExternalListing, StructureTablePassesOverIndentedLines) {
    const std::string table =
        "                                 - - - STRUCTURE SPECIFICATION - - -\n\n"
        "   COORDINATES\n   METERS\n   BEFORE\n\n\n"
        "  WIRE                                              NO. OF    FIRST  LAST     TAG\n"
        "  NO.        X1         Y1         Z1          X2   SEG.     SEG.   SEG.     NO.\n"
        "     1    0.00000    0.00000    0.50000     0.00000    0.00000    1.50000    0.00100      5        "
        "1     5       1\n"
        "      STRUCTURE SCALED BY FACTOR   1.00000\n"
        "\n"
        "      THE STRUCTURE HAS BEEN MOVED, GM COMMAND DATA IS -\n"
        "        0    1   0.00000  90.00000\n"
        "      THE STRUCTURE HAS BEEN MOVED, GM COMMAND DATA IS -\n"
        "      100    1   0.00000   0.00000  30.00000   0.00000   0.00000   0.00000    1    1    0    5\n"
        "     2    0.00000    0.00000    1.50000     0.00000    1.00000    1.50000    0.00100      4        "
        "6     9       2\n"
        "     3P   0.00000    0.00000    0.00000     0.00000    0.00000    0.00000\n"
        "  SEG.   COORDINATES OF SEG. CENTER\n"
        "     4    0.00000    0.00000    1.50000     0.00000    1.00000    1.50000    0.00100      4       "
        "10    13       4\n";
    const auto c = parseExternal(table);
    ASSERT_EQ(c->structureElements().size(), 3u);
    // Tag 2 at index 1 shows that nothing between the first and second wire rows was taken for an
    // element.
    EXPECT_EQ(c->structureElements()[1].tag(), 2);
    // A patch line carries only its number.
    EXPECT_EQ(c->structureElements()[2].info()->wire, 3);
    // The six numbers on the patch line are not segment data, so the end segment stays 0.
    EXPECT_EQ(c->structureElements()[2].info()->endSegment, 0);
}

// Counting from the heading, the lines are an empty one, the LENGTHS line, another empty one, and
// then the titles as the fourth.
TEST(ExternalListing, CurrentsNeedTheirColumnTitlesAtTheFourthLine) {
    const std::string heading =
        "                             - - - CURRENTS AND LOCATION - - -\n\n"
        "                     LENGTHS NORMALIZED BY WAVELENGTH (OR 2.*PI/CABS(K))\n\n";
    const std::string rows =
        "  SEG.  TAG    COORD. OF SEG. CENTER     SEG.            - - - CURRENT (AMPS) - - -\n"
        "  NO.   NO.     X        Y        Z      LENGTH     REAL        IMAG.       MAG.        PHASE\n"
        "     1    1   0.0000   0.0000   0.0140  0.00467  2.0000E-02 -5.0000E-03  2.0616E-02  -14.036\n"
        "     2    2   0.0000   0.0000   0.0187  0.00467  1.0000E-02 -2.5000E-03  1.0308E-02  -14.036\n";
    const auto c = parseExternal(heading + rows);
    // The rows carry tags 1 and 2, and a change of tag starts a new group, so two rows give two
    // groups of one segment.
    ASSERT_EQ(c->currentGroups().size(), 2u);
    // One extra newline moves the titles to the fifth line, and the whole table is then ignored,
    // although its rows are unchanged.
    EXPECT_TRUE(parseExternal(heading + "\n" + rows)->currentGroups().empty());
}

}  // namespace
}  // namespace kalvor
