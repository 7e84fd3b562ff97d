// The in-process listing parser over a whole hand-made listing (a sweep of three
// frequencies) and over small listings for the rules that decide what is taken.
#include <gtest/gtest.h>

#include <cmath>

#include "listing_files.hpp"

namespace kalvor {
namespace {

using testing::fixturePath;
using testing::parseInProcess;

// Feeds listing text to the in-process parser and checks the OutputContext that comes back. Two
// tests read the sweep fixture through OutputContext::create; the rest glue short listings
// together from the string pieces defined further down and hand them to parseInProcess. Those
// pieces mirror the order of a listing: a frequency block, then a table's heading and titles, then
// its rows, so swapping or dropping a piece is how a test probes a rule. Structure tests reduce
// the parsed elements to tag and segment ranges, which makes the numbering of copies comparable in
// one expression.
TEST(InProcessListing, SweepOfThreeFrequencies) {
    const auto c =
        OutputContext::create("dipole", "", fixturePath("inprocess_sweep.txt"), "dipole.kq", {}, {});
    // The expected 14.2f and 14.4f are floats widened to double, so the parser must round a
    // frequency to float before storing it. A plain 14.2 would fail this exact comparison; 14.0
    // needs no suffix because both types hold it exactly.
    EXPECT_EQ(c->frequencies(), (std::vector<double>{14.0, 14.2f, 14.4f}));
    // ASSERT rather than EXPECT, since the loop below indexes three tables and would read past the
    // end of a shorter list.
    ASSERT_EQ(c->arrayOfFeedpoints().size(), 3u);
    const double resistance[] = {72.1, 74.9, 77.6};
    for (std::size_t i = 0; i < 3; ++i) {
        const FeedpointArray& fp = *c->arrayOfFeedpoints()[i];
        ASSERT_EQ(fp.size(), 1u);
        EXPECT_EQ(fp[0].info()->tag, 1);
        EXPECT_EQ(fp[0].info()->segment, 3);
        EXPECT_NEAR(fp[0].info()->zr, resistance[i], 1e-3);
        // Exact equality is meant: the feedpoint has to carry the same rounded value as the
        // frequency list, not a second reading of the printed number.
        EXPECT_EQ(fp[0].info()->frequency, c->frequencies()[i]);
        // Power balance of the row: P = |I|^2 R / 2 for a 1 V source.
        const FeedpointInfo* w = fp[0].info();
        // The tolerance is relative, 1e-4 of the power itself. It also demands a positive power,
        // because a negative tolerance can't be met.
        EXPECT_NEAR(w->power, 0.5 * (w->cr * w->cr + w->ci * w->ci) * w->zr, 1e-4 * w->power);
    }
    // Four patterns, each tagged with the frequency printed before it.
    ASSERT_EQ(c->radiationPatterns().size(), 4u);
    // The first frequency has two patterns, hence 14.0 twice: four patterns over three
    // frequencies.
    const double patternFrequency[] = {14.0, 14.0, 14.2f, 14.4f};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(c->radiationPatterns()[i]->frequency(), patternFrequency[i]);
    // Three elevation cuts and one azimuth cut account for the four patterns above. These lists
    // have their own indices, so index 0 here is not index 0 of radiationPatterns() for both
    // kinds.
    ASSERT_EQ(c->elevationPatterns().size(), 3u);
    ASSERT_EQ(c->azimuthPatterns().size(), 1u);
    EXPECT_EQ(c->elevationPatterns()[0]->count(), 7u);
    EXPECT_EQ(c->azimuthPatterns()[0]->count(), 12u);
    EXPECT_FLOAT_EQ(c->azimuthPatterns()[0]->maxDBt(), 2.16f);
    EXPECT_FLOAT_EQ(c->azimuthPatterns()[0]->phiAtMaxGain(), 120);
    EXPECT_FLOAT_EQ(c->elevationPatterns()[0]->maxDBt(), 2.15f);
    EXPECT_FLOAT_EQ(c->elevationPatterns()[0]->thetaAtMaxGain(), 0);
    // Currents of the first frequency only: three wires, grouped by tag.
    ASSERT_EQ(c->currentGroups().size(), 3u);
    // Groups of 5 and 4 segments leave 3 for the middle one if the groups cover all 12 segments of
    // the structure, which agrees with the third wire starting at segment 9 (5 + 3 + 1).
    EXPECT_EQ(c->currentGroups()[0].size(), 5u);
    EXPECT_EQ(c->currentGroups()[2].size(), 4u);
    // Structure: the tapered wire's note and the helix's lines do not end the table.
    ASSERT_EQ(c->structureElements().size(), 3u);
    EXPECT_EQ(c->structureElements()[2].info()->startSegment, 9);
    EXPECT_EQ(c->structureElements()[2].tag(), 3);
    // The straight wire's segments match the table; the helix is drawn at its axis.
    EXPECT_EQ(c->geometryElements().size(), 12u);
    // Every loading table adds its rows; the ground is that of the last environment block.
    ASSERT_EQ(c->loads().size(), 9u);
    // The first three rows differ in type, so they show that each row is classified on its own
    // rather than by its table.
    EXPECT_EQ(c->loads()[0].info()->type, kLoadSeries);
    EXPECT_EQ(c->loads()[1].info()->type, kLoadParallelPerMetre);
    EXPECT_EQ(c->loads()[2].info()->type, kLoadWireConductivity);
    EXPECT_TRUE(c->usesSommerfeld());
    EXPECT_FALSE(c->freespace());
    // Ground constants are compared as doubles, while efficiency and run time below are compared
    // at float precision; a float constant of 0.005 would fail here.
    EXPECT_DOUBLE_EQ(c->dielectricConstant(), 13);
    EXPECT_DOUBLE_EQ(c->conductivity(), 0.005);
    EXPECT_FLOAT_EQ(c->efficiency(), 95.12f);
    EXPECT_DOUBLE_EQ(c->averageGain(), 0.9712);
    EXPECT_FLOAT_EQ(c->elapsedTime(), 2.5f);
    EXPECT_EQ(c->engine(), 0);
    EXPECT_EQ(c->source(), "dipole.kq");
    // The context keeps the listing text as well as the parsed values. The pointer is asserted
    // first because the next line dereferences it, and the run time line searched for shows that
    // the text was not cut off before it.
    ASSERT_TRUE(c->qirOutput());
    EXPECT_NE(c->qirOutput()->find("TOTAL RUN TIME"), std::string::npos);
}

// Under a locale with a decimal comma, the C library's locale-dependent number functions stop at
// the point, so "14.2" would be read as 14. The test parses one file twice, before and after the
// switch, and compares the results.
TEST(InProcessListing, ParsesTheSameUnderACommaDecimalLocale) {
    const auto reference =
        OutputContext::create("run", "", fixturePath("inprocess_sweep.txt"), "m.kq", {}, {});
    // This has to come after the reference is parsed. With both parses under the comma locale, the
    // same misreading would appear on each side and the comparisons would still hold.
    testing::CommaDecimalLocale comma;
    // Stops the test if the locale did not take effect, as the comparisons would then pass without
    // having tested anything.
    ASSERT_TRUE(comma.active());
    const auto c = OutputContext::create("run", "", fixturePath("inprocess_sweep.txt"), "m.kq", {}, {});
    EXPECT_EQ(c->frequencies(), reference->frequencies());
    // No tolerance is allowed: the same digits have to give the same bits whatever the locale. The
    // imaginary part of the impedance is a value with a fraction taken from the second table.
    EXPECT_EQ(c->arrayOfFeedpoints()[1]->front().info()->zi,
              reference->arrayOfFeedpoints()[1]->front().info()->zi);
    EXPECT_EQ(c->efficiency(), reference->efficiency());
    EXPECT_EQ(c->conductivity(), reference->conductivity());
    EXPECT_EQ(c->radiationPatterns()[1]->maxDBt(), reference->radiationPatterns()[1]->maxDBt());
    EXPECT_EQ(c->geometryElements().size(), reference->geometryElements().size());
}

// Headings and column titles as the in-process solver prints them.
const char* const kFrequency =
    "\n                               --------- FREQUENCY --------\n"
    "                                FREQUENCY= %s MHz\n";
// The heading and both title lines belong together, and a row must follow directly. A test below
// shortens the titles and expects the row after them to be ignored.
const char* const kFeedHeader =
    "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
    "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)\n"
    "  No:   No:     REAL      IMAGINARY\n";
// Eleven columns: tag, segment, then real and imaginary parts of voltage, current, impedance and
// admittance, and last the power. The figures are consistent with each other: 0.5 * 1 V * 1.1E-02
// A is about 5.4E-03 W.
const char* const kFeedRow =
    "    1    11  1.0000E+00  0.0000E+00  1.1E-02 -6.2E-03  7.3E+01  4.2E+01  1.0E-02 -5.8E-03  5.4E-03\n";
// The range lines stand between the heading and the column titles, and the parser relies on that
// distance. Rows have to be appended directly after the last title line.
const char* const kPatternHeader =
    "                             ---------- RADIATION PATTERNS -----------\n"
    "\n"
    "                             RANGE:  1.000000E+03 METERS\n"
    "                             EXP(-JKR)/R:  1.00000E-03 AT PHASE:    0.00 DEGREES\n"
    "\n"
    " ---- ANGLES -----     -------- POWER GAINS --------      ---- POLARIZATION ----\n"
    "  THETA      PHI       VERT.    HOR.     TOTAL       AXIAL      TILT  SENSE\n"
    " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES\n";
// Theta stays at 90 while phi goes from 0 to 90, which makes this an azimuth cut. There is no
// blank line at the end, so each test chooses what follows the last row.
const char* const kPatternRows =
    "   90.00      0.00      2.15  -999.99     2.15      0.0000     90.00 LINEAR  1.0000E-01     10.00\n"
    "   90.00     90.00      2.15  -999.99     2.15      0.0000     90.00 LINEAR  1.0000E-01     10.00\n";

// The pattern must contain exactly one %s and no other conversion. Text beyond 511 characters
// would be cut off by snprintf, which the short frequency block doesn't come near.
std::string format(const char* pattern, const char* value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Two frequency blocks, each followed by a feedpoint table, show which frequency a table is given.
// The first block prints 0.05 MHz and the second 7.1 MHz.
TEST(InProcessListing, FrequencyBlocks) {
    const auto c = parseInProcess(format(kFrequency, " 5.0000E-02") + kFeedHeader + kFeedRow +
                                  format(kFrequency, " 7.1000E+00") + "\n" + kFeedHeader + kFeedRow);
    // A frequency below 0.1 MHz is ignored: the first table keeps the default frequency.
    EXPECT_EQ(c->frequencies(), (std::vector<double>{7.1f}));
    // The count has to agree with the list: the ignored block adds to neither.
    EXPECT_EQ(c->frequencyCount(), 1);
    // Ignoring a frequency doesn't discard the table after it, so both tables are present.
    ASSERT_EQ(c->arrayOfFeedpoints().size(), 2u);
    // 14.08 is printed nowhere in this listing; it is the value a context starts with, still in
    // force because 0.05 was not accepted.
    EXPECT_FLOAT_EQ(c->arrayOfFeedpoints()[0]->front().info()->frequency, 14.08f);
    EXPECT_FLOAT_EQ(c->arrayOfFeedpoints()[1]->front().info()->frequency, 7.1f);
    // A non-finite frequency is read and kept as it is.
    const auto nan = parseInProcess(format(kFrequency, "        NAN"));
    // NaN compares false with every number, so a check of the form "below 0.1" lets it through.
    ASSERT_EQ(nan->frequencies().size(), 1u);
    // A comparison with EXPECT_EQ could not succeed here, as NaN is unequal even to itself.
    EXPECT_TRUE(std::isnan(nan->frequencies()[0]));
}

// The table holds a normal row, a row of non-finite values, another normal row, a blank line and a
// fourth row. The blank line is the first line that is no row, so whatever comes after it must be
// left out.
TEST(InProcessListing, FeedpointTableEndsAtTheFirstRowThatIsNone) {
    const std::string table = std::string(kFeedHeader) + kFeedRow +
                              "    2    12         NAN         INF        -nan  0.0 0.0 0.0 0.0 0.0 0.0\n" +
                              kFeedRow + "\n" + kFeedRow;
    const auto c = parseInProcess(table);
    ASSERT_EQ(c->arrayOfFeedpoints().size(), 1u);
    const FeedpointArray& fp = *c->arrayOfFeedpoints()[0];
    // Three, not four: the NAN and INF row counts as a row, and the one behind the blank line does
    // not.
    ASSERT_EQ(fp.size(), 3u);
    EXPECT_TRUE(std::isnan(fp[1].info()->vr));
    EXPECT_TRUE(std::isinf(fp[1].info()->vi));
    // Wrong column titles: nothing is added.
    const auto none =
        parseInProcess(std::string("   --- ANTENNA INPUT PARAMETERS ---\n  TAG  SEG\n  No:\n") + kFeedRow);
    EXPECT_TRUE(none->arrayOfFeedpoints().empty());
}

// The heading alone does not start a pattern table; the column titles must appear where the range
// lines put them. The test also covers the two ways a table ends, by a blank line and by a line
// that is no row, and the phi offset.
TEST(InProcessListing, PatternTablesNeedTheirRangeLines) {
    const auto c = parseInProcess(
        std::string(kPatternHeader) + kPatternRows + "\n" +
        "  AVERAGE POWER GAIN:  9.7120E-01 - SOLID ANGLE USED IN AVERAGING: ( 2.0000)*PI STERADIANS\n");
    // A table of two rows is enough for a pattern, and the average gain line after the blank line
    // is not taken for a third row.
    ASSERT_EQ(c->radiationPatterns().size(), 1u);
    EXPECT_EQ(c->azimuthPatterns().size(), 1u);  // constant theta
    EXPECT_EQ(c->averageGain(), 0);              // half the sphere is no average gain
    // Without the range lines the column titles come second after the heading: not taken.
    const auto none = parseInProcess(
        "                             ---------- RADIATION PATTERNS -----------\n\n"
        " ---- ANGLES -----     -------- POWER GAINS --------\n"
        "  THETA      PHI       VERT.    HOR.     TOTAL\n"
        " DEGREES   DEGREES        DB       DB       DB\n" +
        std::string(kPatternRows));
    EXPECT_TRUE(none->radiationPatterns().empty());
    // The azimuth rotation of the options is added to every phi.
    GeometryOptions rotated;
    // Both rows are shifted by 20 degrees; the second, printed at phi 90, is checked at 90 + 20 =
    // 110.
    rotated.azimuthPlotRotation = 20;
    const auto turned = parseInProcess(std::string(kPatternHeader) + kPatternRows, {}, rotated);
    EXPECT_FLOAT_EQ(turned->radiationPatterns()[0]->array()[1].info().phi, 110);
    // After the last frequency of a sweep the next card's echo follows the last row at once:
    // it ends the table and takes no part in its statistics.
    const auto echoed = parseInProcess(
        std::string(kPatternHeader) + kPatternRows +
        "  DATA CARD No:   5 RP   0     1    37  1000  9.00000E+01  0.00000E+00  0.00000E+00  1.00000E+01\n");
    ASSERT_EQ(echoed->radiationPatterns().size(), 1u);
    // The echo begins with words where a row has numbers. Comparing with the count from the first
    // listing, whose table ends at a blank line, shows that both endings give the same two rows.
    EXPECT_EQ(echoed->radiationPatterns()[0]->count(), c->radiationPatterns()[0]->count());
    EXPECT_EQ(echoed->azimuthPatterns().size(), 1u);
}

// Reads three single-line results. The average gain is accepted here because its solid angle is 4
// pi, the full sphere, and the run time is converted from milliseconds to seconds: 2500 / 1000 =
// 2.5.
TEST(InProcessListing, AverageGainRunTimeAndEfficiencyLines) {
    // Holds the heading and four lines, so an efficiency line appended directly is the fifth after
    // the heading and lies within reach. Two extra lines in between push it to the seventh.
    const char* const budget =
        "                               ---------- POWER BUDGET ---------\n"
        "                               INPUT POWER   =  5.4000E-03 Watts\n"
        "                               RADIATED POWER=  5.2000E-03 Watts\n"
        "                               STRUCTURE LOSS=  2.0000E-04 Watts\n"
        "                               NETWORK LOSS  =  0.0000E+00 Watts\n";
    const auto c = parseInProcess(
        std::string(budget) + "                               EFFICIENCY    =   96.30 Percent\n" +
        "  AVERAGE POWER GAIN:  9.7120E-01 - SOLID ANGLE USED IN AVERAGING: ( 4.0000)*PI STERADIANS\n" +
        "\n  TOTAL RUN TIME: 2500 msec\n");
    // The value comes from the printed line, 96.30, which also fits the budget: 5.2 / 5.4 is about
    // 0.963.
    EXPECT_FLOAT_EQ(c->efficiency(), 96.3f);
    EXPECT_DOUBLE_EQ(c->averageGain(), 0.9712);
    EXPECT_FLOAT_EQ(c->elapsedTime(), 2.5f);
    // The efficiency as the seventh line after the heading is not read.
    const auto late =
        parseInProcess(std::string(budget) + "                               EXTRA LINE    = 1\n" +
                       "                               EXTRA LINE    = 2\n" +
                       "                               EFFICIENCY    =   96.30 Percent\n");
    // 100 is what a context reports when no efficiency was read, so here it stands for "not found"
    // and not for a lossless antenna.
    EXPECT_EQ(late->efficiency(), 100);
    const auto unreadable = parseInProcess("  TOTAL RUN TIME: lots\n");
    // Text that is no number leaves the run time at 0 instead of failing the whole parse.
    EXPECT_EQ(unreadable->elapsedTime(), 0);
}

TEST(InProcessListing, GroundBlocks) {
    // One environment block and the ground state it should produce. A finite ground with the
    // reflection coefficient approximation is the case where all three flags are false.
    struct Case {
        const char* block;
        bool freespace, perfect, sommerfeld;
        double dielectric, conductivity;
    };
    // A dielectric constant of 10 and a conductivity of 0.04 are the values in force once the
    // heading has been seen, so they appear wherever a block prints none of its own. The
    // Sommerfeld case prints just a conductivity and therefore expects 10 with 0.001. In the
    // radial-wire case the conductivity is the eighth line after the heading, so the five-line
    // limit of the last case can't be counted from the heading there.
    const Case cases[] = {
        {"                            FREE SPACE\n", true, false, false, 10.0, 0.04},
        {"                            PERFECT GROUND\n", false, true, false, 10.0, 0.04},
        {"                            FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION\n"
         "                            RELATIVE DIELECTRIC CONST: 13.000\n"
         "                            CONDUCTIVITY:  5.000E-03 MHOS/METER\n",
         false, false, false, 13.0, 0.005},
        {"                            FINITE GROUND - SOMMERFELD SOLUTION\n"
         "                            CONDUCTIVITY:  1.000E-03 MHOS/METER\n",
         false, false, true, 10.0, 0.001},
        // The lines of a radial-wire screen come before the ground's own.
        {"                            RADIAL WIRE GROUND SCREEN\n"
         "                            120 WIRES\n"
         "                            WIRE LENGTH:    10.00 METERS\n"
         "                            WIRE RADIUS:  1.000E-03 METERS\n"
         "                            MEDIUM UNDER SCREEN -\n"
         "                            FINITE GROUND - SOMMERFELD SOLUTION\n"
         "                            RELATIVE DIELECTRIC CONST: 13.000\n"
         "                            CONDUCTIVITY:  5.000E-03 MHOS/METER\n",
         false, false, true, 13.0, 0.005},
        // Only five lines are looked at.
        {"a\nb\nc\nd\ne\n                            CONDUCTIVITY:  1.000E-03 MHOS/METER\n", false, false,
         false, 10.0, 0.04},
    };
    for (const Case& k : cases) {
        const auto c = parseInProcess(
            std::string("                            -------- ANTENNA ENVIRONMENT --------\n") + k.block);
        // The block is printed on failure because all cases share these lines and the line number
        // would not tell them apart.
        EXPECT_EQ(c->freespace(), k.freespace) << k.block;
        EXPECT_EQ(c->perfectGround(), k.perfect) << k.block;
        EXPECT_EQ(c->usesSommerfeld(), k.sommerfeld) << k.block;
        EXPECT_DOUBLE_EQ(c->dielectricConstant(), k.dielectric) << k.block;
        EXPECT_DOUBLE_EQ(c->conductivity(), k.conductivity) << k.block;
    }
    // Without an environment block the constants stay unset.
    EXPECT_EQ(parseInProcess("nothing here\n")->dielectricConstant(), 0);
}

// Puts wire rows between the structure heading with its titles and the closing total. Each row
// passed in must end with its own newline. The total stays at 8 even in tests whose copies run up
// to segment 32, so the expected ranges have to come from the rows and the copy lines, not from
// this figure.
std::string structureListing(const std::string& wires) {
    return "                               -------- STRUCTURE SPECIFICATION --------\n"
           "                                     COORDINATES MUST BE INPUT IN\n"
           "                                     METERS OR BE SCALED TO METERS\n"
           "                                     BEFORE STRUCTURE INPUT IS ENDED\n"
           "\n"
           "  WIRE                                                        SEG FIRST  LAST  TAG\n"
           "   No:        X1         Y1         Z1         X2      RADIUS   No:   SEG   SEG  No:\n" +
           wires + "\n     TOTAL SEGMENTS USED: 8\n";
}

// Tag 1 covers segments 1 to 5 and tag 2 covers 6 to 8, so a full copy shifts segment numbers by
// 8. The second wire stands at x = 0.1, off the z axis, so that a rotation about z moves it.
const char* const kTwoWires =
    "     1      0.0000     0.0000     0.1000     0.0000     0.0000     0.6000     0.0010     5     1     5  "
    "  1\n"
    "     2      0.1000     0.0000     0.1000     0.1000     0.0000     0.6000     0.0010     3     6     8  "
    "  2\n";

// Returns {tag, first segment, last segment} for each element in stored order. The order matters
// to the tests, since a copy has to follow what it was copied from.
std::vector<std::array<std::int64_t, 3>> ranges(const OutputContext& c) {
    std::vector<std::array<std::int64_t, 3>> out;
    for (const StructureElement& e : c.structureElements()) {
        out.push_back({e.tag(), e.info()->startSegment, e.info()->endSegment});
    }
    return out;
}

// The count on a rotation line includes the original: 4 times means three new copies. Copy k adds
// 10k to the tags and 8k to the segments, so wire 2 with segments 6 to 8 ends as tag 32 with 30 to
// 32 in copy 3.
TEST(InProcessListing, RotatedAndReflectedStructuresAreCopied) {
    const auto rotated = parseInProcess(structureListing(
        std::string(kTwoWires) + "  STRUCTURE ROTATED ABOUT Z-AXIS 4 TIMES - LABELS INCREMENTED BY 10\n"));
    EXPECT_EQ(ranges(*rotated), (std::vector<std::array<std::int64_t, 3>>{{1, 1, 5},
                                                                          {2, 6, 8},
                                                                          {11, 9, 13},
                                                                          {12, 14, 16},
                                                                          {21, 17, 21},
                                                                          {22, 22, 24},
                                                                          {31, 25, 29},
                                                                          {32, 30, 32}}));
    struct Case {
        const char* line;
        std::size_t elements;
    };
    // Each axis letter doubles the structure, so two letters give 2 * 4 = 8 elements and three
    // give 16. A star and a blank both mean that the axis is not used. No copies are expected when
    // the tag increment is 0, even with X named, nor for a rotation of 1 times, which is the
    // original alone.
    const Case reflections[] = {
        {"  STRUCTURE REFLECTED ALONG THE AXES X * Z - TAGS INCREMENTED BY 100\n", 8},
        {"  STRUCTURE REFLECTED ALONG THE AXES X   Z - TAGS INCREMENTED BY 100\n", 8},
        {"  STRUCTURE REFLECTED ALONG THE AXES X Y Z - TAGS INCREMENTED BY 100\n", 16},
        {"  STRUCTURE REFLECTED ALONG THE AXES * * * - TAGS INCREMENTED BY 100\n", 2},
        {"  STRUCTURE REFLECTED ALONG THE AXES X * * - TAGS INCREMENTED BY 0\n", 2},
        {"  STRUCTURE ROTATED ABOUT Z-AXIS 1 TIMES - LABELS INCREMENTED BY 10\n", 2},
    };
    for (const Case& r : reflections) {
        const auto c = parseInProcess(structureListing(std::string(kTwoWires) + r.line));
        EXPECT_EQ(c->structureElements().size(), r.elements) << r.line;
    }
    // The tag increment doubles from one reflection to the next. The first turns tag 2 into 102;
    // the second copies all four wires with 200 and turns 102 into 302. With 100 both times, tag
    // 102 would occur twice. The four sets of 8 segments end at 32.
    const auto xz = parseInProcess(structureListing(std::string(kTwoWires) + reflections[0].line));
    EXPECT_EQ(ranges(*xz).back(), (std::array<std::int64_t, 3>{302, 30, 32}));
    // A copy line ends the table: a wire after it is not read.
    const auto ended =
        parseInProcess(structureListing(std::string(kTwoWires) + reflections[0].line +
                                        "     3      0.0000     0.0000     0.1000     0.0000     0.0000     "
                                        "0.6000     0.0010     5    33    37    3\n"));
    // Two reflections of two wires make 8; a ninth element would mean that wire 3 had been read
    // after the copy line.
    EXPECT_EQ(ended->structureElements().size(), 8u);
    // Absurd copy counts stay bounded.
    const auto many = parseInProcess(structureListing(std::string(kTwoWires) +
                                                      "  STRUCTURE ROTATED ABOUT Z-AXIS 9223372036854775807 "
                                                      "TIMES - LABELS INCREMENTED BY 9223372036854775807\n"));
    // Count and increment are both the largest 64-bit signed value, so multiplying or adding to
    // them would overflow. The test fixes an upper limit of 1048576 elements and leaves the exact
    // number open.
    EXPECT_LE(many->structureElements().size(), std::size_t{1} << 20);
}

// The numbers of a move card start with two integers followed by decimals, much like a wire row.
// They must be used as a move: tag increment, repeat count, rotation about x, y and z in degrees,
// shift along x, y and z, and the first tag to move.
TEST(InProcessListing, AMoveCardsNumbersAreNoWire) {
    char move[256];
    std::snprintf(move, sizeof move,
                  "     THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS:\n   %3d %5d %10.5f %10.5f %10.5f "
                  "%10.5f %10.5f "
                  "%10.5f %10.5f\n",
                  10, 1, 0.0, 0.0, 30.0, 0.0, 0.0, 0.0, 1.0);
    // The move gives four wires with 16 segments in all. The reflection then adds 100 to every tag
    // and 16 to every segment, so the moved wire 11 with 9 to 13 becomes 111 with 25 to 29.
    const auto c = parseInProcess(
        structureListing(std::string(kTwoWires) + move +
                         "  STRUCTURE REFLECTED ALONG THE AXES X * * - TAGS INCREMENTED BY 100\n"));
    // The move's copy follows segment 8, the reflected copy of all four wires follows it.
    EXPECT_EQ(ranges(*c), (std::vector<std::array<std::int64_t, 3>>{{1, 1, 5},
                                                                    {2, 6, 8},
                                                                    {11, 9, 13},
                                                                    {12, 14, 16},
                                                                    {101, 17, 21},
                                                                    {102, 22, 24},
                                                                    {111, 25, 29},
                                                                    {112, 30, 32}}));
    // The copy is moved: the 30 degrees about z turn end 2 of wire 2.
    const StructureInfo* turned = c->structureElements()[3].info();
    const StructureInfo* given = c->structureElements()[1].info();
    const double angle = 30 * 0.01745329252;
    // End 2 goes from (0.1, 0) to about (0.0866, 0.05). The sign of the sine terms fixes the
    // direction of the turn as counterclockwise, from x towards y.
    EXPECT_NEAR(turned->end[1].x, given->end[1].x * std::cos(angle) - given->end[1].y * std::sin(angle),
                1e-6);
    EXPECT_NEAR(turned->end[1].y, given->end[1].x * std::sin(angle) + given->end[1].y * std::cos(angle),
                1e-6);
    // A turn about z with no shift must leave z untouched, so this is compared exactly.
    EXPECT_EQ(turned->end[1].z, given->end[1].z);
    // Two passes from the second tag on, untagged wires staying untagged; an unknown tag
    // or no repeat count makes no copies.
    struct Case {
        int increment, repeats;
        // A tag, but held as a double because the card prints it with decimals like the shifts
        // before it.
        double firstTag;
        std::vector<std::array<std::int64_t, 3>> ranges;
    };
    // In the first case tag 2 is the starting point, so wire 1 is left alone. The two passes add 5
    // each, giving tags 7 and 12, and take 3 segments each after segment 8: 9 to 11, then 12 to
    // 14.
    const Case cases[] = {
        {5, 2, 2, {{1, 1, 5}, {2, 6, 8}, {7, 9, 11}, {12, 12, 14}}},
        {5, 0, 0, {{1, 1, 5}, {2, 6, 8}}},
        {5, 1, 9, {{1, 1, 5}, {2, 6, 8}}},
    };
    for (const Case& m : cases) {
        // Reuses the buffer from above, which is fine since the earlier listing has already been
        // parsed. The move is a shift of 1 along z, which has no influence on the ranges compared
        // here.
        std::snprintf(
            move, sizeof move,
            "     THE STRUCTURE HAS BEEN MOVED, MOVE DATA CARD IS:\n   %3d %5d %10.5f %10.5f %10.5f "
            "%10.5f %10.5f %10.5f %10.5f\n",
            m.increment, m.repeats, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, m.firstTag);
        EXPECT_EQ(ranges(*parseInProcess(structureListing(std::string(kTwoWires) + move))), m.ranges)
            << m.repeats << " " << m.firstTag;
    }
}

// A patch prints two lines, and both are stored as structure elements, yet neither has segments.
// Copying must therefore number the new wires as though the patch were not there.
TEST(InProcessListing, PatchLinesTakeNoSegmentsInCopies) {
    char patch[256];
    std::snprintf(
        patch, sizeof patch,
        " %5d%c %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f\n      %11.5f %11.5f %11.5f %11.5f %11.5f %11.5f\n",
        1, 'R', 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0);
    const auto c = parseInProcess(
        structureListing(std::string(kTwoWires) + patch +
                         "  STRUCTURE ROTATED ABOUT Z-AXIS 2 TIMES - LABELS INCREMENTED BY 10\n"));
    // Nothing to copy and an absurd count: no copies, and no endless loop.
    const auto patchesOnly = parseInProcess(structureListing(
        std::string(patch) +
        "  STRUCTURE ROTATED ABOUT Z-AXIS 9223372036854775807 TIMES - LABELS INCREMENTED BY 1\n"));
    // The two elements are the patch's own lines; with no wire there is nothing for the rotation
    // to repeat.
    EXPECT_EQ(patchesOnly->structureElements().size(), 2u);
    const auto all = ranges(*c);
    ASSERT_EQ(all.size(), 6u);  // two wires, the patch and its corner line, two wire copies
    // Wire 1 copied once: tag 1 + 10 and segments 1 + 8 to 5 + 8. Had the patch lines taken
    // segments, the copy would begin later than 9.
    EXPECT_EQ(all[4], (std::array<std::int64_t, 3>{11, 9, 13}));
    EXPECT_EQ(all[5], (std::array<std::int64_t, 3>{12, 14, 16}));
}

// Builds a current table for 16 segments, the two wires and one rotated copy of them, and checks
// that each row finds its segment, including those that exist just through the copy line.
TEST(InProcessListing, CurrentsAreMatchedToTheStructureWithCopies) {
    std::string currents =
        "                           -------- CURRENTS AND LOCATION --------\n"
        "                                  DISTANCES IN WAVELENGTHS\n"
        "\n"
        "   SEG  TAG    COORDINATES OF SEGM CENTER     SEGM    ------------- CURRENT (AMPS) -------------\n"
        "   No:  No:       X         Y         Z      LENGTH     REAL      IMAGINARY    MAGN        PHASE\n";
    for (int s = 1; s <= 16; ++s) {
        char row[160];
        // Repeats the numbering the parser should arrive at: segments 1 to 5 have tag 1, 6 to 8
        // tag 2, 9 to 13 tag 11 and 14 to 16 tag 12. A change to kTwoWires has to be carried over
        // to these limits.
        const int tag = s <= 5 ? 1 : s <= 8 ? 2 : s <= 13 ? 11 : 12;
        // The imaginary part is 0, so the magnitude equals the real part, 0.01 * s, and grows with
        // the segment number.
        std::snprintf(row, sizeof row, " %5d %4d %9.4f %9.4f %9.4f %9.5f %11.4E %11.4E %11.4E %8.3f\n", s,
                      tag, 0.0, 0.0, 0.0, 0.1, 0.01 * s, 0.0, 0.01 * s, 0.0);
        currents += row;
    }
    const auto c = parseInProcess(
        structureListing(std::string(kTwoWires) +
                         "  STRUCTURE ROTATED ABOUT Z-AXIS 2 TIMES - LABELS INCREMENTED BY 10\n") +
        currents);
    // One group per tag, the copies' tags 11 and 12 included.
    ASSERT_EQ(c->currentGroups().size(), 4u);
    EXPECT_EQ(c->geometryElements().size(), 16u);
    // The last row of the last group is segment 16, printed with 0.16 A, the largest in the table.
    // The expected 1 is that value relative to the largest, 0.16 / 0.16.
    EXPECT_FLOAT_EQ(c->currentGroups()[3].back()->info()->current, 1);
    // Currents of a later frequency are not taken.
    const auto later =
        parseInProcess(format(kFrequency, " 1.0000E+01") + format(kFrequency, " 2.0000E+01") + currents);
    // The table follows the second frequency block, so it belongs to 20 MHz and must be left out
    // even though no currents came with the first.
    EXPECT_TRUE(later->currentGroups().empty());
}

}  // namespace
}  // namespace kalvor
