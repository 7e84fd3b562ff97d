// The generators, patches, moves, reflections and the connection check on small
// structures whose result can be worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/input/geometry.hpp"
#include "tests/qir42/geometry_run.hpp"
#include "tests/qir42/listing_capture.hpp"

namespace qir42 {
namespace {

using testing::run_geometry;
// These references alias the global model state, which the generators and run_geometry fill and
// the assertions read. A later run replaces the results of an earlier one, so checks on md and md2
// must come before the next run. Only the captured listing and stopped flag outlive it.
model_data_module& md = model_data;
model_data2_module& md2 = model_data2;

// A fresh section without the card loop, for calling the generators directly.
void fresh_section() {
    // Gives a direct generator call empty counts and room to write. The second module is sized
    // from md.mmxseg, read after alloc_model_data has run, so keep the two allocations in this
    // order.
    alloc_model_data(10000);
    alloc_model_data2(md.mmxseg);
    md.n = md.m = md.n1 = md.m1 = md.np = md.mp = md.ipsym = 0;
    md.n2 = md.m2 = 1;
}

// Valid only after a direct generator call, while x, y, z still hold end 1 and x2, y2, z2 hold end
// 2. After run_geometry x, y, z hold the centre of the segment, and the tests there read the
// length from md.si instead.
double seg_length(int i) {
    return std::sqrt(std::pow(md2.x2(i) - md.x(i), 2) + std::pow(md2.y2(i) - md.y(i), 2) +
                     std::pow(md2.z2(i) - md.z(i), 2));
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(Wire, UniformAndTaperedSegments) {
    fresh_section();
    wire({0, 0, 0}, {0, 0, 1}, 0.001, 1.0, 1.0, 10, 7);
    ASSERT_EQ(md.n, 10);
    for (int i = 1; i <= 10; ++i) EXPECT_NEAR(seg_length(i), 0.1, 1e-15);
    EXPECT_EQ(md2.z2(10), 1.0);  // the last end exactly
    EXPECT_EQ(md.itag(3), 7);
    fresh_section();
    // Each length is twice the one before, so 7 splits into 1 + 2 + 4. The radius is halved at
    // each step: 0.01, 0.005, 0.0025.
    wire({0, 0, 0}, {7, 0, 0}, 0.01, 2.0, 0.5, 3, 1);
    EXPECT_NEAR(seg_length(1), 1.0, 1e-12);
    EXPECT_NEAR(seg_length(2), 2.0, 1e-12);
    EXPECT_NEAR(seg_length(3), 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(md.bi(3), 0.0025);
}

TEST(Wire, TaperSolvedFromSegmentLengths) {
    struct taper_case {
        double first, last;
        int count;
        double ratio;
    };
    // A negative ratio marks a case without a round answer, which is checked through the series
    // sum instead. Four segments starting at 0.1 must add up to 1, so q is about 1.66 and the last
    // segment is about 0.46 long: the wire's length is kept exactly and the requested 0.4 only
    // roughly.
    for (const taper_case c : {taper_case{0.1, 0.1, 10, 1.0}, taper_case{0.1, 0.4, 4, -1.0}}) {
        int n = 0;
        double q = 0;
        // The count and the ratio are outputs: rdlsol writes both n and q through its arguments.
        rdlsol(n, {0, 0, 0}, {1, 0, 0}, c.first, c.last, q);
        EXPECT_EQ(n, c.count);
        if (c.ratio > 0) {
            EXPECT_EQ(q, c.ratio);
        } else {
            // q solves 0.1 (1 - q^4) / (1 - q) = 1.
            EXPECT_NEAR(0.1 * (1 - std::pow(q, 4)) / (1 - q), 1.0, 1e-6);
        }
    }
    // A single segment has no neighbour to be scaled against, so the ratio is 1 even though a
    // first length of 0.5 does not fill the wire of length 1.
    int one = 1;
    double q = 0;
    rdlsol(one, {0, 0, 0}, {1, 0, 0}, 0.5, 0.5, q);
    EXPECT_EQ(q, 1.0);
    // A first segment as long as the whole wire leaves nothing for the other two. The refusal ends
    // the run, so the call goes through capture_listing, which reports the stop and the text
    // printed before it.
    const auto refused = testing::capture_listing([] {
        int n = 3;
        double r = 0;
        rdlsol(n, {0, 0, 0}, {1, 0, 0}, 1.0, 0.1, r);
    });
    EXPECT_TRUE(refused.stopped);
    EXPECT_EQ(refused.listing, " RDLSOL: ERROR - ILLEGAL STARTING SEGMENT LENGTH\n");
}

TEST(Wire, TaperCardsPrintTheirLines) {
    // The GW card leaves its radius blank, which reads as zero and makes the section take the
    // taper from the GC card that follows. Mode 2 gives the first and last lengths, and the count
    // worked out from them replaces the 3 on the GW card.
    const auto mode2 = run_geometry("GW 1 3 0 0 0 1 0 0 0\nGC 2 0 0 .001 .002 0.1 0.4\nGE\n");
    EXPECT_FALSE(mode2.stopped) << mode2.listing;
    EXPECT_EQ(md.n, 4);  // the computed count, while the wire line shows the card's 3
    EXPECT_TRUE(contains(mode2.listing, "      3        1     3       1\n"));
    EXPECT_TRUE(contains(mode2.listing, "COMPUTED NUMBER OF SEGMENTS =     4   LENGTH RATIO ="));
    // Mode 3 takes the length ratio from the card, so two segments with ratio 3 are 0.25 and 0.75
    // long.
    const auto mode3 = run_geometry("GW 1 2 0 0 0 1 0 0 0\nGC 3 0 3 .001 .002\nGE\n");
    EXPECT_FALSE(contains(mode3.listing, "TAPERED"));
    EXPECT_NEAR(md.si(2) / md.si(1), 3.0, 1e-12);
    // One segment has no step from the first radius to the last, so it keeps the first, .001, and
    // the .002 goes unused.
    const auto single = run_geometry("GW 1 1 0 0 0 1 0 0 0\nGC 0 0 1 .001 .002\nGE\n");
    EXPECT_FALSE(single.stopped);
    EXPECT_DOUBLE_EQ(md.bi(1), 0.001);
}

TEST(Arc, QuarterCircleInTwoSegments) {
    fresh_section();
    // The arc lies in the x-z plane and starts on the x axis. Two segments over 90 degrees meet at
    // 45 degrees, where x and z are both sqrt(0.5).
    arcqir(1, 2, 1.0, 0.0, 90.0, 0.001);
    EXPECT_DOUBLE_EQ(md.x(1), 1.0);
    EXPECT_NEAR(md2.x2(1), std::sqrt(0.5), 1e-10);
    EXPECT_NEAR(md2.z2(1), std::sqrt(0.5), 1e-10);
    EXPECT_NEAR(md2.x2(2), 0.0, 1e-10);
    EXPECT_NEAR(md2.z2(2), 1.0, 1e-10);
    EXPECT_EQ(md.y(2), 0.0);
    const auto almost = testing::capture_listing([] { arcqir(1, 4, 1.0, 0.0, 359.9, 0.001); });
    EXPECT_FALSE(almost.stopped);
}

// A loop is an arc of a full turn: up to 360 degrees (and a hair more for rounding) pass,
// and the ends of the turn meet as one junction.
TEST(Arc, FullCircleClosesTheLoop) {
    // closes also tells whether the run should finish: a span that is refused stops the run and
    // leaves no loop to check.
    struct Case {
        const char* span;
        bool closes;
    } cases[] = {{"0 360", true}, {"90 450", true}, {"0 -360", true}, {"0 360.000005", true}, {"0 360.0001", false}};
    for (const Case& c : cases) {
        const auto run = run_geometry(std::string("GA 1 8 1 ") + c.span + " .001\nGE\n");
        EXPECT_EQ(run.stopped, !c.closes) << c.span;
        if (!c.closes) {
            EXPECT_TRUE(contains(run.listing, " ARCQIR: ERROR - ARC ANGLE EXCEEDS 360. DEGREES")) << c.span;
            continue;
        }
        ASSERT_EQ(md.n, 8) << c.span;
        // End 1 of the first segment names the last, and end 2 of the last names the first. Both
        // codes are positive because unlike ends meet.
        EXPECT_EQ(md.icon1(1), 8) << c.span;
        EXPECT_EQ(md.icon2(8), 1) << c.span;
    }
}

TEST(Helix, LeftHandedMirrorsYAndCylinderRisesLinearly) {
    fresh_section();
    testing::capture_listing([] { helix(0, 2.0, 1.0, 0.1, 0.1, 0.001, 0.001, 16, 1); });
    // Index 0 is unused so that the indices match the 1-based arrays. The copy is needed because
    // the second helix overwrites md2.
    double right[17];
    for (int i = 1; i <= 16; ++i) right[i] = md2.y2(i);
    for (int i = 1; i <= 15; ++i) EXPECT_NEAR(md2.z2(i), i / 16.0, 1e-12) << i;
    fresh_section();
    const auto out = testing::capture_listing([] { helix(0, -2.0, 1.0, 0.1, 0.1, 0.001, 0.001, 16, 1); });
    // The comparison is exact because a change of hand only flips the sign of y.
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(md2.y2(i), -right[i]);
    EXPECT_TRUE(contains(out.listing, "TOTAL LENGTH OF WIRE IN THE SPIRAL = "));
}

TEST(Catenary, LengthBelowTheChordIsAStraightWire) {
    // The ends are 3 and 4 apart in x and z, so the chord is 5. The requested length of 2 cannot
    // span it, and four equal parts of the chord give 1.25 each.
    const auto run = run_geometry("CW 1 4 0 0 0 3 0 4 .001 3 2\nGE\n");
    EXPECT_FALSE(run.stopped) << run.listing;
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(md.si(i), 1.25, 1e-12);
    EXPECT_TRUE(
        contains(run.listing, "Catenary length = 5.00000E+00    Total segment length = 5.00000E+00\n"));
}

TEST(Catenary, HangingWireMeetsItsConditions) {
    // Mode 3: a 12 m wire between points 10 m apart hangs below the chord and is 12 m long.
    const auto run = run_geometry("CW 1 40 0 0 10 10 0 10 .001 3 12\nGE\n");
    EXPECT_FALSE(run.stopped) << run.listing;
    double total = 0;
    double lowest = 10;
    for (int i = 1; i <= 40; ++i) {
        total += md.si(i);
        lowest = std::min(lowest, md.z(i));
    }
    EXPECT_NEAR(total, 12.0, 0.01);  // the chords fall a little short of the arc
    // The parabola estimate of the sag, sqrt(3 * 10 * 2 / 8), is about 2.7, so the lowest centre
    // lies near 7 and well below 8.
    EXPECT_LT(lowest, 8.0);
    EXPECT_NEAR(md.z(20) + md.z(21), 2 * md.z(20), 0.05);  // symmetric about the middle
}

TEST(Patch, ShapesNormalsAndTangents) {
    fresh_section();
    // With a first argument of 0 the second is the SP card's shape plus one, so 1 is the free
    // patch here and 2 the rectangle below. The second point then carries elevation and azimuth in
    // radians and the area, not a corner.
    patch(0, 1, {0, 0, 0}, {90 * 0.01745329252, 0, 2.0}, {}, {});
    // Generators store patches from the top of the arrays downwards: patch k is at md.ld + 1 - k.
    // After run_geometry they sit directly behind the segments, at md.n + md.m + 1 - k.
    const int p = md.ld;
    EXPECT_DOUBLE_EQ(md.t1x(p), 1.0);
    EXPECT_NEAR(md.t2y(p), 1.0, 1e-12);
    EXPECT_EQ(md.bi(p), 2.0);
    fresh_section();
    patch(0, 2, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {});
    EXPECT_EQ(md.bi(md.ld), 1.0);
    EXPECT_EQ(md.x(md.ld), 0.5);
    EXPECT_EQ(md.y(md.ld), 0.5);
    EXPECT_DOUBLE_EQ(md.t1x(md.ld) * md.t2y(md.ld) - md.t1y(md.ld) * md.t2x(md.ld), 1.0);  // normal +z
    fresh_section();
    // Two columns and three rows divide the unit square into cells of 1/2 by 1/3, hence the area
    // of 1/6. Patch 2 is the second cell of the first row, and patch 3 opens the second row at y =
    // 1/3 + 1/6.
    patch(2, 3, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {});
    ASSERT_EQ(md.m, 6);
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(md.bi(md.ld + 1 - k), 1.0 / 6.0, 1e-15);
    EXPECT_DOUBLE_EQ(md.x(md.ld + 1 - 2), 0.75);  // along side 1-2 first
    EXPECT_NEAR(md.y(md.ld + 1 - 3), 0.5, 1e-15);
}

TEST(Patch, SplitInPlaceIntoFourQuarters) {
    fresh_section();
    patch(0, 2, {-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {});
    patch(0, 2, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {});
    // Splitting patch 1 of two leaves five: its quarters take places 1 to 4, going round from the
    // +x +y corner, and the other patch goes from place 2 to 5.
    subph(1, 0);
    ASSERT_EQ(md.m, 5);
    const double expected[4][2] = {{0.25, 0.25}, {-0.25, 0.25}, {-0.25, -0.25}, {0.25, -0.25}};
    for (int k = 1; k <= 4; ++k) {
        const int i = md.ld + 1 - k;
        EXPECT_NEAR(md.x(i), expected[k - 1][0], 1e-15);
        EXPECT_NEAR(md.y(i), expected[k - 1][1], 1e-15);
        EXPECT_EQ(md.bi(i), 0.25);
    }
    EXPECT_EQ(md.x(md.ld + 1 - 5), 2.5);  // the later patch moved up three places
}

TEST(MoveAndReflect, CopiesTagsAndSymmetry) {
    // Each copy turns another 120 degrees about z and adds 10 to the tag, so the tags are 5, 15,
    // 25 and the wire at x = 1 goes to x = -0.5 twice, with y of opposite sign. Copies leave the
    // symmetry flag at 0.
    const auto copies = run_geometry("GW 5 1 1 0 0 1 0 1 .001\nGM 10 2 0 0 120 0 0 0\nGE\n");
    EXPECT_FALSE(copies.stopped) << copies.listing;
    ASSERT_EQ(md.n, 3);
    EXPECT_EQ(md.itag(2), 15);
    EXPECT_EQ(md.itag(3), 25);
    EXPECT_NEAR(md.x(2), -0.5, 1e-9);
    EXPECT_NEAR(md.y(3), -std::sqrt(0.75), 1e-9);
    EXPECT_EQ(md.ipsym, 0);

    // Turning a mirrored structure as a whole about x does not clear its symmetry; the listing
    // shows flag 3.
    const auto tilt = run_geometry("GW 1 2 0 .5 0 0 .5 1 .001\nGX 1 010\nGM 0 0 90 0 0 0 0 0\nGE\n");
    EXPECT_NE(tilt.listing.find("SYMMETRY FLAG=  3"), std::string::npos) << tilt.listing;

    // A wire that only touches the mirror plane with one end is accepted, and its image joins it
    // there.
    const auto mirror = run_geometry("GW 1 1 0 0 0 0 0 1 .001\nGX 1 001\nGE\n");
    EXPECT_FALSE(mirror.stopped);
    EXPECT_EQ(md.n, 2);

    // Four sections of five segments give 20, with np holding the size of one cell and -1 marking
    // rotational symmetry. The tag rises by 1 per section, so the last is 4.
    const auto rotate = run_geometry("GW 1 5 0.1 0 0 0.6 0 0 .001\nGR 1 4\nGE 0 2\n");
    EXPECT_FALSE(rotate.stopped);
    EXPECT_EQ(md.n, 20);
    EXPECT_EQ(md.np, 5);
    EXPECT_EQ(md.ipsym, -1);
    EXPECT_EQ(md.itag(20), 4);

    // The tag increment doubles with each plane, so the last of the eight segments has tag 1 + 1 +
    // 2 + 4 = 8 and no tag repeats.
    const auto eight = run_geometry("GW 1 1 .1 .1 .1 .2 .2 .2 .001\nGX 1 111\nGE\n");
    EXPECT_NE(eight.listing.find(" STRUCTURE HAS 3 PLANES OF SYMMETRY\n"), std::string::npos);
    EXPECT_EQ(md.itag(8), 8);
}

TEST(MoveAndReflect, GmRangesAndScaling) {
    run_geometry("GW 1 8 0 0 0 0 0 1 .001\nGM 0 0 0 0 0 1 0 0\nGE\n");
    EXPECT_DOUBLE_EQ(md.x(1), 1.0);
    EXPECT_DOUBLE_EQ(md.x(8), 1.0);
    // The last field ends the range at segment 5, so 5 is shifted and 6 stays. Without it the
    // whole wire moves, as above.
    run_geometry("GW 1 8 0 0 0 0 0 1 .001\nGM 0 0 0 0 0 1 0 0 0 0 0 5\nGE 0 -1\n");
    EXPECT_DOUBLE_EQ(md.x(5), 1.0);
    EXPECT_DOUBLE_EQ(md.x(6), 0.0);
    // Areas scale with the square of the factor: 1000 by 1000 times 0.001 squared is 1, while z
    // scales linearly.
    run_geometry("SP 0 1 0 0 1 1000 0 1\nSC 0 0 1000 1000 1\nGS 0 0 0.001\nGE\n");
    EXPECT_NEAR(md.bi(md.n + md.m), 1.0, 1e-12);
    EXPECT_NEAR(md.z(1), 0.001, 1e-15);
}

TEST(MoveAndReflect, MatrixReservation) {
    run_geometry("GW 1 1 0 0 0 0 0 1 .001\nMX 100\nGE\n");
    EXPECT_EQ(cmarray.maxmatn, 100);
    EXPECT_EQ(cmarray.iresrv, 10000);
}

TEST(Conect, EndsJunctionsAndTolerances) {
    run_geometry("GW 1 1 0 0 0 0 0 1 .001\nGW 2 1 0 0 1 0 0 2 .001\nGE\n");
    // A connection code is the number of the joined segment, positive when end 2 meets end 1 and
    // negative when two like ends meet.
    EXPECT_EQ(md.icon2(1), 2);
    EXPECT_EQ(md.icon1(2), 1);
    const auto tee =
        run_geometry("GW 1 1 0 0 0 1 0 0 .001\nGW 2 1 -1 0 0 0.0006 0 0 .001\nGW 3 1 0 0 0 0 0 1 .001\nGE\n");
    // The codes form a ring through the junction: 1 to 2, 2 to 3 and back to 1. The last is
    // negative because segments 1 and 3 both meet there with end 1.
    EXPECT_EQ(md.icon1(1), 2);
    EXPECT_EQ(md.icon2(2), 3);
    EXPECT_EQ(md.icon1(3), -1);
    // All three ends moved to their average.
    EXPECT_NEAR(md.x(1) - md.si(1) / 2, 0.0002, 1e-12);
    EXPECT_NEAR(md.x(3), 0.0001, 1e-12);  // the centre of a segment whose end 1 moved
    // Half the tolerance apart joins; twice apart does not.
    run_geometry("GW 1 1 0 0 0 0 0 1 .001\nGW 2 1 0 0 1.0005 0 0 2 .001\nGE\n");
    EXPECT_EQ(md.icon2(1), 2);
    run_geometry("GW 1 1 0 0 0 0 0 1 .001\nGW 2 1 0 0 1.002 0 0 2 .001\nGE 0 -1\n");
    EXPECT_EQ(md.icon2(1), 0);
}

TEST(Conect, GroundContactsAndSymmetry) {
    const auto grounded = run_geometry("GW 1 1 0 0 0.0005 0 0 1 .001\nGE 1\n");
    EXPECT_FALSE(grounded.stopped);
    // A segment that names itself marks an end connected to ground.
    EXPECT_EQ(md.icon1(1), 1);
    EXPECT_DOUBLE_EQ(md.z(1), 0.5);  // end 1 snapped to z = 0
    EXPECT_TRUE(contains(grounded.listing, "GROUND PLANE SPECIFIED."));
    // With GE -1 an end slightly below z = 0 is neither refused nor connected, whereas GE 1 stops
    // the run for such a wire.
    const auto announced = run_geometry("GW 1 1 0 0 -0.01 0 0 1 .001\nGE -1\n");
    EXPECT_FALSE(announced.stopped);
    EXPECT_EQ(md.icon1(1), 0);
    // The ground supplies the image that GX 001 made: one cell, no symmetry left.
    const auto imaged = run_geometry("GW 1 2 0 0 0.1 0 0 1 .001\nGX 1 001\nGE -1\n");
    EXPECT_TRUE(
        contains(imaged.listing,
                 "TOTAL SEGMENTS USED=    4     NO. SEG. IN A SYMMETRIC CELL=    4     SYMMETRY FLAG=  0"));
}

TEST(Conect, WireEndSplitsThePatch) {
    const auto run =
        run_geometry("SP 0 1 -0.5 -0.5 0 0.5 -0.5 0\nSC 0 0 0.5 0.5 0\nGW 1 2 0 0 0 0 0 1 .001\nGE\n");
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(md.m, 4);
    // Codes above 80000 name patches, so this is patch 1. The wire starts at the centre of the
    // unit patch, which is therefore split into four of area 0.25.
    EXPECT_EQ(md.icon1(1), 80001);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(md.bi(md.n + md.m + 1 - k), 0.25);
}

TEST(Segchk, CrossingsAndOverlaps) {
    // Both centres lie at the origin, so each is inside the other wire and the crossing is
    // reported together with two warnings.
    const auto x = run_geometry("GW 1 1 -0.5 0 0 0.5 0 0 .001\nGW 2 1 0 -0.5 0 0 0.5 0 .001\nGE 0 2\n");
    EXPECT_FALSE(x.stopped);
    EXPECT_TRUE(contains(x.listing, "\n SEGCHK: ERROR - SEGMENTS   1 AND   2 INTERSECT AT A MIDPOINT\n"));
    EXPECT_TRUE(contains(
        x.listing, " SEGCHK: WARNING - THE CENTER OF SEGMENT   1 IS WITHIN THE VOLUME OF SEGMENT   2\n"));
    EXPECT_TRUE(contains(
        x.listing, " SEGCHK: WARNING - THE CENTER OF SEGMENT   2 IS WITHIN THE VOLUME OF SEGMENT   1\n"));
    // The axes are 0.02 apart: less than the radii together, 0.03, but more than one radius,
    // 0.015. The wires cross too closely, yet neither centre is inside the other.
    const auto near =
        run_geometry("GW 1 1 -0.5 0 0 0.5 0 0 .015\nGW 2 1 0 -0.5 0.02 0 0.5 0.02 .015\nGE 0 2\n");
    EXPECT_TRUE(
        contains(near.listing, " CROSS AT A MIDPOINT WITH SEPARATION LESS THAN THE SUM OF THEIR RADII\n"));
    EXPECT_FALSE(contains(near.listing, "INTERSECT"));
    EXPECT_FALSE(contains(near.listing, "CENTER OF SEGMENT"));
    const auto overlap = run_geometry("GW 1 1 0 0 0 0 0 1 .001\nGW 2 1 0 0 0.5 0 0 1.5 .001\nGE 0 2\n");
    EXPECT_FALSE(overlap.stopped);  // check control 2 only reports
    EXPECT_TRUE(contains(overlap.listing, "ARE PARALLEL AND OVERLAPPING"));
    const auto warned =
        run_geometry("GW 1 1 -0.5 0 0 0.5 0 0 .015\nGW 2 1 0 -0.5 0.02 0 0.5 0.02 .015\nGE 0 1\n");
    EXPECT_TRUE(warned.stopped);  // control 1 stops on warnings too
}

TEST(GeometrySection, HeadingsAndTheEmptySection) {
    // An empty deck still prints the heading before the run stops.
    const auto empty = run_geometry("");
    EXPECT_TRUE(empty.stopped);
    EXPECT_TRUE(contains(empty.listing, "- - - STRUCTURE SPECIFICATION - - -"));
    EXPECT_EQ(md.n, 0);
}

}  // namespace
}  // namespace qir42
