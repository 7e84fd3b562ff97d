// Result records built from single listing rows: what each row gives, and where a table
// ends (a row that gives no record).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "results/feedpoint.hpp"
#include "results/radiation_pattern.hpp"
#include "results/structure_records.hpp"

namespace kalvor {
namespace {

// One in-process antenna-input row with the given numbers after tag and segment.
std::string feedRow(long tag, long segment, const char* numbers) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, " %4ld %5ld %s\n", tag, segment, numbers);
    return buffer;
}

TEST(FeedpointRow, AcceptsOnlyCompleteRowsWithinThePowerLimit) {
    struct Case {
        long tag, segment;
        const char* numbers;
        bool accepted;
    };
    const Case cases[] = {
        {1, 11, "1.0000E+00 0.0000E+00 1.3E-02 -7.5E-03 7.3E+01 4.2E+01 1.0E-02 -5.8E-03 6.7E-03", true},
        {1, 11, "1.0000E+00 0.0000E+00 1.3E-02 -7.5E-03 7.3E+01 4.2E+01 1.0E-02 -5.8E-03",
         false},                                   // no power
        {1, 11, "1 0 1 0 1 0 1 0 1.0E+12", true},  // exactly the limit
        {1, 11, "1 0 1 0 1 0 1 0 1.0001E+12", false},
        {1, 11, "1 0 1 0 1 0 1 0 INF", false},  // an infinite power is above the limit
        {-1, 11, "1 0 1 0 1 0 1 0 1", false},
        {1, -3, "1 0 1 0 1 0 1 0 1", false},
        // A zero current prints the quotients as they come; the row stays.
        {2, 4, "1.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 INF NAN 0.0000E+00 0.0000E+00 0.0000E+00", true},
        {2, 4, "nan -nan inf -inf nan nan nan nan -nan", true},
    };
    for (const Case& c : cases) {
        const std::string row = feedRow(c.tag, c.segment, c.numbers);
        EXPECT_EQ(Feedpoint::initWithLine(row, 14.0, {}).has_value(), c.accepted) << row;
    }
    EXPECT_FALSE(Feedpoint::initWithLine("    1    11 1.0\n", 14.0, {}).has_value());  // 16 characters, short
    EXPECT_FALSE(Feedpoint::initWithLine("", 14.0, {}).has_value());
}

TEST(FeedpointRow, KeepsWhatWasPrintedForAVoltageSource) {
    const auto f = Feedpoint::initWithLine(
        feedRow(1, 11, "1.0000E+00 2.0000E+00 3.0E-02 -4.0E-03 7.3E+01 4.2E+01 1.0E-02 -5.8E-03 NAN"), 7.1,
        {Exception::exceptionForRadial(1), Exception::exceptionForCurrentSource(5, 1, 11)});
    ASSERT_TRUE(f);
    const FeedpointInfo* w = f->info();
    EXPECT_EQ(w->tag, 1);
    EXPECT_EQ(w->segment, 11);
    EXPECT_DOUBLE_EQ(w->vi, 2.0);
    EXPECT_DOUBLE_EQ(w->zr, 73.0);
    EXPECT_TRUE(std::isnan(w->power));  // kept as it was printed
    EXPECT_EQ(w->frequency, 7.1);
    EXPECT_FALSE(w->currentSource);  // the radial record of tag 1 does not make it a current source
    EXPECT_EQ(w->tagOfDestination, 1);
    EXPECT_EQ(w->segmentOfDestination, 11);
}

TEST(FeedpointRow, TurnsACurrentSourceWireRowAround) {
    // The auxiliary wire (tag 9) feeds segment 4 of wire 2.
    const std::vector<Exception> wires = {Exception::exceptionForTermination(8, 1, 0),
                                          Exception::exceptionForCurrentSource(9, 2, 4),
                                          Exception::exceptionForCurrentSource(9, 3, 7)};
    const auto f = Feedpoint::initWithLine(feedRow(9, 30, "1 2 3 4 5 6 7 8 0.5"), 14.0, wires);
    ASSERT_TRUE(f);
    const FeedpointInfo* w = f->info();
    EXPECT_TRUE(w->currentSource);
    // Z and Y exchanged; V = -j I and I = -j V of the printed values.
    EXPECT_EQ(w->zr, 7);
    EXPECT_EQ(w->zi, 8);
    EXPECT_EQ(w->gr, 5);
    EXPECT_EQ(w->gi, 6);
    EXPECT_EQ(w->vr, 4);
    EXPECT_EQ(w->vi, -3);
    EXPECT_EQ(w->cr, 2);
    EXPECT_EQ(w->ci, -1);
    EXPECT_EQ(w->tagOfDestination, 2);  // the first record of the tag
    EXPECT_EQ(w->segmentOfDestination, 4);
    EXPECT_EQ(w->tag, 9);
}

std::string patternRow(float theta, float phi, float total, float axial, const char* sense) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  " %7.2f %9.2f  %8.2f %8.2f %8.2f %11.4f %9.2f %6s %11.4E %9.2f %11.4E %9.2f\n", theta, phi,
                  total - 1, -999.99, total, axial, 45.0, sense, 0.1, 10.0, 0.0, 0.0);
    return buffer;
}

TEST(PatternRow, AnglesAreCheckedAndPhiIsRotatedIntoRange) {
    struct Case {
        float theta, phi, rotate;
        bool parsed;
        float phiOut;
    };
    const Case cases[] = {
        {361.0f, 0, 0, true, 0}, {361.5f, 0, 0, false, 0}, {90, -10, 0, true, 350},
        {90, 350, 20, true, 10}, {90, 720, 0, true, 360},  {-90, 0, -30, true, 330},
    };
    for (const Case& c : cases) {
        const auto e = PatternElement::initWithLine(patternRow(c.theta, c.phi, 2.15f, 0, "LINEAR"), c.rotate);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->cachePattern(), c.parsed) << c.theta;
        if (c.parsed) {
            EXPECT_FLOAT_EQ(e->info().phi, c.phiOut) << c.phi;
        }
    }
    EXPECT_FALSE(PatternElement::initWithLine("   90.00   0.0\n", 0).has_value());
    // A long row that does not parse is kept, and retried on every use.
    const auto bad = PatternElement::initWithLine("   THETA     PHI    garbage\n", 0);
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->cachePattern());
    EXPECT_EQ(bad->info().theta, 400);
    EXPECT_FALSE(bad->cached());
}

TEST(PatternRow, CircularGainsFollowFromAxialRatioAndSense) {
    const float total = 5.0f;
    const auto linear = PatternElement::initWithLine(patternRow(90, 0, total, 0, "LINEAR"), 0)->info();
    EXPECT_NEAR(linear.dBl, total - 3.0103f, 1e-4);
    EXPECT_NEAR(linear.dBr, total - 3.0103f, 1e-4);
    const auto right = PatternElement::initWithLine(patternRow(90, 0, total, 1, " RIGHT"), 0)->info();
    EXPECT_NEAR(right.dBr, total, 1e-5);
    EXPECT_NEAR(right.dBl, total - 100, 1e-3);
    const auto left = PatternElement::initWithLine(patternRow(90, 0, total, 1, "  LEFT"), 0)->info();
    EXPECT_NEAR(left.dBl, total, 1e-5);
    EXPECT_NEAR(left.dBr, total - 100, 1e-3);
    // Power shares of the two senses add up to the total for any ellipse.
    const auto ellipse = PatternElement::initWithLine(patternRow(90, 0, total, 0.4f, " RIGHT"), 0)->info();
    EXPECT_NEAR(std::pow(10, ellipse.dBl / 10) + std::pow(10, ellipse.dBr / 10), std::pow(10, total / 10),
                1e-4);
    EXPECT_GT(ellipse.dBr, ellipse.dBl);
}

RadiationPattern patternOf(const std::vector<std::string>& rows) {
    std::vector<PatternElement> elements;
    for (const std::string& row : rows) elements.push_back(*PatternElement::initWithLine(row, 0));
    return *RadiationPattern::initWithArray(std::move(elements), 14.0);
}

TEST(RadiationPatternStatistics, RangesStepsAndMaximum) {
    const RadiationPattern p =
        patternOf({patternRow(-90, 270, -10, 0, "LINEAR"), patternRow(-30, 270, 6, 0, "LINEAR"),
                   patternRow(30, 270, 5.5f, 0, "LINEAR"), patternRow(90, 270, -9, 0, "LINEAR")});
    EXPECT_EQ(p.count(), 4u);
    EXPECT_EQ(p.thetaRange(), 180);
    EXPECT_EQ(p.phiRange(), 0);
    EXPECT_EQ(p.dTheta(), 60);  // from the first row: 60, 120, 180
    EXPECT_EQ(p.dPhi(), 360);
    EXPECT_EQ(p.maxDBt(), 6);
    EXPECT_EQ(p.maxDBv(), 5);
    // A maximum at a negative theta is reported at the mirrored direction.
    EXPECT_EQ(p.thetaAtMaxGain(), 30);
    EXPECT_EQ(p.phiAtMaxGain(), 90);
    EXPECT_FLOAT_EQ(p.meanTheta(), 0);
    EXPECT_EQ(p.frequency(), 14.0);

    const RadiationPattern one = patternOf({patternRow(45, 10, 1, 0, "LINEAR")});
    EXPECT_EQ(one.dPhi(), 360);
    EXPECT_EQ(one.dTheta(), 360);
    EXPECT_EQ(one.thetaRange(), 0);
    EXPECT_EQ(one.phiRange(), 0);
    EXPECT_FALSE(RadiationPattern::initWithArray({}, 14.0).has_value());
}

TEST(StructureRow, WiresArcsHelicesAndSpirals) {
    struct Case {
        const char* line;
        bool accepted;
        std::int64_t wire, segments, first, last, tag;
        float x2, radius;
    };
    const Case cases[] = {
        {"     1      0.0000     0.0000    -0.2500     0.0000     0.0000     0.2500     0.0010    21     1   "
         " 21    1\n",
         true, 1, 21, 1, 21, 1, 0, 0.001f},
        {"     2      0.0000     0.0000     0.0000     1.5000     0.0000     0.0000     0.0010     0    22   "
         " 21    2\n",
         true, 2, 1, 22, 21, 2, 1.5f, 0.001f},  // no segments: stored with one
        {"     3  ARC RADIUS:   0.50000  FROM:    0.000 TO:   90.000 DEGREES           0.00100     8    23   "
         " 30    3\n",
         true, 3, 8, 23, 30, 3, 0, 0.001f},
        {"     4 HELIX STRUCTURE - SPACING OF TURNS:    0.100 AXIAL LENGTH:    0.500     0.002    10    31   "
         " 40    4\n",
         true, 4, 10, 31, 40, 4, 0, 0.002f},
        {"  STRUCTURE ROTATED ABOUT Z-AXIS 4 TIMES - LABELS INCREMENTED BY 10\n", false, 0, 0, 0, 0, 0, 0, 0},
        {"  STRUCTURE REFLECTED ALONG THE AXES X * Z - TAGS INCREMENTED BY 10\n", false, 0, 0, 0, 0, 0, 0, 0},
        {"     TOTAL SEGMENTS USED: 12   SEGMENTS IN A SYMMETRIC CELL: 12\n", false, 0, 0, 0, 0, 0, 0, 0},
        {"    -1      0.0000     0.0000    -0.2500     0.0000     0.0000     0.2500     0.0010    21     1   "
         " 21    1\n",
         false, 0, 0, 0, 0, 0, 0, 0},
        {"     1    0.0\n", false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto e = StructureElement::initWithLine(c.line);
        ASSERT_EQ(e.has_value(), c.accepted) << c.line;
        if (!e) continue;
        const StructureInfo* g = e->info();
        EXPECT_EQ(g->wire, c.wire);
        EXPECT_EQ(g->segments, c.segments);
        EXPECT_EQ(g->startSegment, c.first);
        EXPECT_EQ(g->endSegment, c.last);
        EXPECT_EQ(g->tag, c.tag);
        EXPECT_FLOAT_EQ(g->end[1].x, c.x2);
        EXPECT_FLOAT_EQ(g->radius, c.radius);
    }
    const auto spiral = StructureElement::initWithLine(
        "          SPIRAL DATA: TURNS=    5.0000  LENGTH=  1.0000E+00\n", 3, 20, 11, 3);
    ASSERT_TRUE(spiral);
    EXPECT_EQ(spiral->info()->startSegment, 11);
    EXPECT_EQ(spiral->info()->endSegment, 30);
    EXPECT_EQ(spiral->tag(), 3);
}

// A loading row with the type text at the given column.
std::string loadRow(const char* head, std::size_t column, const char* type) {
    std::string row = head;
    row.resize(column, ' ');
    return row + type + "\n";
}

TEST(LoadingRow, TypeTextAtEachSolversColumn) {
    const char* head = "     1    3    3  1.0000E+01";
    struct Case {
        const char* type;
        std::int64_t inProcess, external;
    };
    const Case cases[] = {
        {"FIXED IMPEDANCE ", 1, 1},
        {"  WIRE  ", 130, 130},
        {"PARALLEL (PER METER)", 133, 133},
        {"PARALLEL", 3, 3},
        {"SERIES (PER METER)", 134, 4096},  // the external solver's text has a leading blank
        {" SERIES (PER METER)", 4, 134},    // ... and the in-process lumped series has one too
        {" SERIES ", 4, 4},
        {"SERIES", 4, 4096},
        {"CAPACITOR", 0, 4096},
    };
    for (const Case& c : cases) {
        const auto inProcess = StructureImpedance::initWithLine(loadRow(head, 91, c.type));
        ASSERT_TRUE(inProcess);
        EXPECT_EQ(inProcess->info()->type, c.inProcess) << c.type;
        const auto external = QIR4StructureImpedance::initWithLine(loadRow(head, 102, c.type));
        ASSERT_TRUE(external);
        EXPECT_EQ(external->info()->type, c.external) << c.type;
    }
    const auto row = StructureImpedance::initWithLine(loadRow(head, 91, "PARALLEL"));
    EXPECT_EQ(row->tag(), 1);
    EXPECT_EQ(row->info()->segment, 3);
    // Shorter than the type column: the default code stays.
    EXPECT_EQ(StructureImpedance::initWithLine(loadRow(head, 60, "PARALLEL"))->info()->type, 0);
    EXPECT_EQ(QIR4StructureImpedance::initWithLine(loadRow(head, 91, "PARALLEL"))->info()->type, 4096);
    // A short row is no load row.
    EXPECT_FALSE(StructureImpedance::initWithLine("    1    3   3\n"));
}

TEST(LoadingRow, InProcessLocationFieldsAreBlankForZero) {
    // The in-process solver leaves a location field blank when it is 0 and prints " ALL"
    // (one column short) for a load on every segment.
    struct Case {
        const char* head;
        std::size_t typeColumn;
        std::int64_t tag, segment, type;
    };
    const Case cases[] = {
        {"     1    3    3  1.0000E+01", 91, 1, 3, 3},
        {"     2            1.0000E+01", 91, 2, 0, 3},   // every segment of tag 2
        {"         23   24  1.0000E+01", 91, 0, 23, 3},  // absolute segments 23 to 24
        {"  ALL           1.0000E+01", 90, 0, 0, 3},
    };
    for (const Case& c : cases) {
        const auto row = StructureImpedance::initWithLine(loadRow(c.head, c.typeColumn, "PARALLEL"));
        ASSERT_TRUE(row) << c.head;
        EXPECT_EQ(row->tag(), c.tag) << c.head;
        EXPECT_EQ(row->info()->segment, c.segment) << c.head;
        EXPECT_EQ(row->info()->type, c.type) << c.head;
    }
    // The note after the table is no load row.
    EXPECT_FALSE(StructureImpedance::initWithLine(
        "  NOTE, SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES ADDED\n"));
}

TEST(CurrentsRow, SegmentFirstThenTag) {
    const auto e = OutputGeometryElement::initWithLine(
        "    11    2    0.0000    0.0000    0.0017  -0.00350  1.2012E-02 -6.7190E-03  1.3763E-02  -29.219\n");
    ASSERT_TRUE(e);
    const GeometryInfo* g = e->info();
    EXPECT_EQ(g->segment, 11);
    EXPECT_EQ(g->tag, 2);
    EXPECT_FLOAT_EQ(g->length, 0.0035f);  // stored as its magnitude
    EXPECT_FLOAT_EQ(g->imag, -6.719e-3f);
    EXPECT_FLOAT_EQ(g->phase, -29.219f);
    EXPECT_FALSE(
        OutputGeometryElement::initWithLine("     0    2    0.0000    0.0000    0.0017   0.00350  1.2012E-02 "
                                            "-6.7190E-03  1.3763E-02  -29.219\n"));
    EXPECT_FALSE(OutputGeometryElement::initWithLine("   SEG  TAG    COORDINATES OF SEGM CENTER\n"));
}

}  // namespace
}  // namespace kalvor
