// What the geometry cards build: segment ends, lengths, radii, tags and the symmetric
// cell, checked on the store itself (the fixture listings check the printed lines).
#include <cmath>

#include "solver/geometry_section.hpp"
#include "solver/segment_lookup.hpp"
#include "solver_test_support.hpp"

namespace solver_test {
namespace {

// Runs the geometry section of `deck`. Without a GE card the run stops at the end of
// the deck, leaving the store as the cards built it (end 1 not yet replaced by centres).
struct Geometry {
    // The status is only stored, not checked: decks without GE do not end normally, and their
    // tests read the store regardless. Tests that depend on a complete section compare it with
    // kReturned themselves.
    explicit Geometry(const std::string& deck) : run(deck) { status = run.run(run_geometry_section); }
    const GeometryStore& g() const { return run.state.geometry; }
    // Indices here count from 0, while the segment numbers in cards, connections and messages
    // count from 1.
    double x(int i) const { return static_cast<double>(g().x[static_cast<std::size_t>(i)]); }
    double y(int i) const { return static_cast<double>(g().y[static_cast<std::size_t>(i)]); }
    double z(int i) const { return static_cast<double>(g().z[static_cast<std::size_t>(i)]); }
    double x2(int i) const { return static_cast<double>(g().x2[static_cast<std::size_t>(i)]); }
    double y2(int i) const { return static_cast<double>(g().y2[static_cast<std::size_t>(i)]); }
    double z2(int i) const { return static_cast<double>(g().z2[static_cast<std::size_t>(i)]); }
    double bi(int i) const { return static_cast<double>(g().bi[static_cast<std::size_t>(i)]); }
    // Meaningful only for decks without GE, while x, y and z still hold end 1. After GE they are
    // centres, so the straight-wire test reads si instead.
    double length(int i) const { return std::hypot(x2(i) - x(i), y2(i) - y(i), z2(i) - z(i)); }
    int tag(int i) const { return g().itag[static_cast<std::size_t>(i)]; }
    StateRun run;
    int status = 0;
};

TEST(StraightWire, SplitsIntoEqualSegments) {
    Geometry w("GW 1 4 0 0 0 0 0 1 0.001\nGE 0\n");
    ASSERT_EQ(w.status, StateRun::kReturned);
    EXPECT_EQ(w.g().n, 4);
    EXPECT_EQ(w.g().np, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(static_cast<double>(w.g().si[static_cast<std::size_t>(i)]), 0.25, 1e-15);
        EXPECT_NEAR(w.z(i), 0.125 + 0.25 * i, 1e-15);  // centres after GE
    }
}

TEST(StraightWire, TaperedSegmentsFollowTheRatios) {
    // The zero radius on GW leaves the radii to the GC card: length ratio 2, first radius 0.001,
    // last 0.008.
    Geometry w("GW 1 4 0 0 0 0 0 1.5 0\nGC 0 0 2 0.001 0.008\n");
    ASSERT_EQ(w.g().n, 4);
    // The four lengths add up to 1 + 2 + 4 + 8 = 15 units, so the shortest is 0.1 and the longest
    // 0.8.
    const double unit = 1.5 / 15;  // lengths 1 : 2 : 4 : 8
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(w.length(i), unit * std::pow(2.0, i), 1e-12) << i;
        // Three steps lead from 0.001 to 0.008, so each multiplies the radius by the cube root of
        // 8, which is 2.
        EXPECT_NEAR(w.bi(i), 0.001 * std::pow(2.0, i), 1e-15) << i;
    }
    EXPECT_EQ(w.z2(3), 1.5);  // exactly the card's end
}

TEST(StraightWire, UnitRatioTapersOnlyTheRadiusAndZeroSegmentsAddNothing) {
    // A ratio within 1e-6 of 1 takes the uniform path (the graded one would divide 0 by 0).
    Geometry w("GW 1 3 0 0 0 0 0 3 0\nGC 0 0 1 0.001 0.004\nGW 2 0 0 0 0 1 0 0 0.001\n");
    ASSERT_EQ(w.g().n, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(w.length(i), 1.0, 1e-12);
        // Two steps from 0.001 to 0.004 give a factor of sqrt(4) = 2, although the lengths are all
        // equal.
        EXPECT_NEAR(w.bi(i), 0.001 * std::pow(2.0, i), 1e-15);
    }
    // The wire without segments still counts as a wire and gets its row in the listing. Its
    // segment range runs from 4 to 3, which is how an empty range after segment 3 prints.
    EXPECT_EQ(w.run.state.section.wire_number, 2);
    EXPECT_NE(w.run.listing().find(
                  "\n     2      0.0000     0.0000     0.0000     1.0000     0.0000     0.0000     0.0010"
                  "     0     4     3    2"),
              std::string::npos);
}

TEST(Arc, FullCircleClosesTheRing) {
    Geometry ring("GA 1 36 1 0 360 0.001\nGE 0\n");
    ASSERT_EQ(ring.status, StateRun::kReturned);
    EXPECT_EQ(ring.g().n, 36);
    // The neighbour is stored as a segment number, so index 0 holds 36 and index 35 holds 1.
    EXPECT_EQ(ring.g().icon1[0], 36);  // end 2 of segment 36 meets end 1 of segment 1
    EXPECT_EQ(ring.g().icon2[35], 1);
}

TEST(Helix, NegativeLengthWindsTheOtherWayAtTheSameHeights) {
    // One turn per 0.5 over a length of 1 makes two turns, so each of the 8 segments covers 90
    // degrees.
    Geometry up("GH 1 8 0.5 1 0.1 0.1 0.1 0.1 0.001\n");
    Geometry down("GH 1 8 0.5 -1 0.1 0.1 0.1 0.1 0.001\n");
    ASSERT_EQ(up.g().n, 8);
    ASSERT_EQ(down.g().n, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(up.z(i), down.z(i));
        EXPECT_EQ(up.z2(i), down.z2(i));
        // Swapping x and y mirrors the helix in the plane x = y, which reverses its winding. The
        // comparison is exact, so both windings have to come from the same computed values.
        EXPECT_EQ(up.x(i), down.y(i));
        EXPECT_EQ(up.y(i), down.x(i));
        EXPECT_NEAR(std::hypot(up.x2(i), up.y2(i)), 0.1, 1e-12);  // on the cylinder
    }
    EXPECT_NEAR(up.z2(7), 1.0, 1e-12);
}

TEST(Helix, SpiralRadiusGrowsLinearlyAlongTheAxis) {
    Geometry spiral("GH 1 4 0.5 1 0.1 0 0.3 0 0.001\n");
    ASSERT_EQ(spiral.g().n, 4);
    for (int i = 0; i < 4; ++i) {
        const double z = spiral.z2(i);
        // One full turn per 0.5 of height. The height is read back from the store, so the loop
        // checks how angle and radius follow z: at z = 0.25 the radius is 0.15 after half a turn,
        // giving x = -0.15.
        const double t = 6.28318530717958 * z / 0.5;
        EXPECT_NEAR(spiral.x2(i), (0.1 + 0.2 * z) * std::cos(t), 1e-12);
        EXPECT_NEAR(spiral.y2(i), (0.1 + 0.2 * z) * std::sin(t), 1e-12);
    }
}

TEST(Scale, MultipliesCoordinatesRadiiAndAreas) {
    Geometry s("GW 1 1 0 0 1 0 0 2 0.001\nSP 0 0 1 2 3 90 0 0.5\nGS 0 0 3\n");
    EXPECT_EQ(s.z(0), 3.0);
    EXPECT_EQ(s.z2(0), 6.0);
    EXPECT_NEAR(s.bi(0), 0.003, 1e-15);
    EXPECT_EQ(static_cast<double>(s.g().patch_z[0]), 9.0);
    // Areas grow with the square of the factor: 0.5 * 9 = 4.5.
    EXPECT_NEAR(static_cast<double>(s.g().patch_area[0]), 4.5, 1e-12);
}

TEST(Move, CopiesChainTheMotionAndRaiseTags) {
    Geometry m("GW 1 1 1 0 0 1 0 1 0.001\nGW 0 1 2 0 0 2 0 1 0.001\nGM 5 2 0 0 90 0 0 0 0\n");
    // Two originals and two copies of the pair make 6, stored pair by pair: indices 2 and 3 are
    // the first copy, 4 and 5 the second.
    ASSERT_EQ(m.g().n, 6);
    // Copy k is the move applied k times: the third image of segment 1 is turned 180 degrees.
    EXPECT_NEAR(m.x(4), -1.0, 1e-9);
    EXPECT_NEAR(m.y(4), 0.0, 1e-9);
    EXPECT_NEAR(m.y(2), 1.0, 1e-9);
    EXPECT_EQ(m.tag(0), 1);
    EXPECT_EQ(m.tag(2), 6);
    // The increment adds up along the chain: 1 + 5 + 5 = 11.
    EXPECT_EQ(m.tag(4), 11);
    EXPECT_EQ(m.tag(3), 0);  // an untagged segment's copies stay untagged
    EXPECT_EQ(m.tag(5), 0);
    EXPECT_EQ(m.g().np, 6);
}

TEST(Move, FromATagMovesOnlyTheSegmentsFromItsFirstSegmentOn) {
    // With a copy count of 0 the segments are moved in place, here by 5 along z, starting at the
    // first segment of tag 2.
    Geometry m("GW 1 2 0 0 0 0 0 1 0.001\nGW 2 2 1 0 0 1 0 1 0.001\nGM 0 0 0 0 0 0 0 5 2\n");
    ASSERT_EQ(m.g().n, 4);
    // The second segment of tag 1 keeps its start at 0.5, as it is stored before the first segment
    // of tag 2.
    EXPECT_EQ(m.z(1), 0.5);
    EXPECT_EQ(m.z(2), 5.0);
    EXPECT_EQ(m.z(3), 5.5);
    EXPECT_EQ(m.g().np, 4);
    EXPECT_EQ(m.g().ipsym, 0);
}

TEST(Move, WholeStructureInPlaceKeepsTheCellButNotATiltedSymmetry) {
    // The two reflections make four segments; the move then turns them 45 degrees about z and
    // lifts them by 1.
    Geometry flat("GW 1 1 0.5 0.5 0.1 0.5 0.5 0.9 0.001\nGX 0 110\nGM 0 0 0 0 45 0 0 1 0\n");
    EXPECT_EQ(flat.g().n, 4);
    EXPECT_EQ(flat.g().np, 1);
    EXPECT_EQ(flat.g().ipsym, 1);
    // The same structure turned 10 degrees about x instead: the cell is unchanged, but ipsym goes
    // from 1 to 3.
    Geometry tilted("GW 1 1 0.5 0.5 0.1 0.5 0.5 0.9 0.001\nGX 0 110\nGM 0 0 10 0 0 0 0 1 0\n");
    EXPECT_EQ(tilted.g().np, 1);
    EXPECT_EQ(tilted.g().ipsym, 3);
}

TEST(Reflect, TwoPlanesMakeFourCellsWithRaisedTags) {
    Geometry r("GW 1 1 0.5 0.5 0.1 0.5 0.5 0.9 0.001\nGX 10 110\n");
    ASSERT_EQ(r.g().n, 4);
    EXPECT_EQ(r.g().np, 1);
    EXPECT_EQ(r.g().ipsym, 1);
    EXPECT_EQ(r.y(1), -0.5);  // the Y copy first
    EXPECT_EQ(r.tag(1), 11);
    EXPECT_EQ(r.x(2), -0.5);  // then the X copies of both, tags raised by twice the increment
    EXPECT_EQ(r.tag(2), 21);
    // The Y copy already had 11, and the X reflection adds 20. Doubling the increment keeps the
    // four tags 1, 11, 21 and 31 distinct.
    EXPECT_EQ(r.tag(3), 31);
}

TEST(Reflect, SegmentTouchingThePlaneIsAcceptedAndCodeZeroCopiesNothing) {
    // The wire starts on the plane z = 0 and is reflected in that plane, so it touches the plane
    // without crossing it.
    Geometry touching("GW 1 1 0 0 0 0 0 1 0.001\nGX 0 1\n");
    EXPECT_EQ(touching.g().n, 2);
    EXPECT_EQ(touching.g().ipsym, 2);
    Geometry none("GW 1 1 0.1 0 0 0.1 0 1 0.001\nGX 3 0\n");
    EXPECT_EQ(none.g().n, 1);
    EXPECT_EQ(none.g().ipsym, 0);
    EXPECT_NE(
        none.run.listing().find("\n  STRUCTURE REFLECTED ALONG THE AXES * * * - TAGS INCREMENTED BY 3\n"),
        std::string::npos);
}

TEST(Rotate, CopiesTheCellAroundZ) {
    // The 4 is the total number of cells including the original, so 2 segments become 8, with 90
    // degrees between cells.
    Geometry r("GW 1 2 1 0 0 1 0 1 0.001\nGR 1 4\n");
    ASSERT_EQ(r.g().n, 8);
    EXPECT_EQ(r.g().np, 2);
    EXPECT_EQ(r.g().ipsym, -1);
    EXPECT_NEAR(r.y(2), 1.0, 1e-12);
    EXPECT_NEAR(r.x(4), -1.0, 1e-12);
    // Index 6 opens the fourth cell, whose tag has been raised three times by 1.
    EXPECT_EQ(r.tag(6), 4);
}

TEST(Patch, ArbitraryPatchFacingUpHasTheXAxisAsFirstTangent) {
    // Elevation 90 points the normal along z. A horizontal tangent is then not fixed by the
    // normal, so the x axis has to be chosen explicitly.
    Geometry p("SP 0 0 0 0 1 90 0 0.25\n");
    ASSERT_EQ(p.g().m, 1);
    EXPECT_EQ(static_cast<double>(p.g().t1x[0]), 1.0);
    EXPECT_EQ(static_cast<double>(p.g().t1y[0]), 0.0);
    EXPECT_NEAR(static_cast<double>(p.g().t2y[0]), 1.0, 1e-9);
    EXPECT_EQ(static_cast<double>(p.g().patch_area[0]), 0.25);
}

TEST(SegmentByTag, CountsSegmentsOfEqualTagsInStoreOrder) {
    Geometry w("GW 5 3 0 0 0 0 0 1 0.001\nGW 6 1 1 0 0 1 0 1 0.001\nGW 5 4 2 0 0 2 0 1 0.001\nGE 0\n");
    RunState& s = w.run.state;
    // Tag 5 covers segments 1 to 3 and 5 to 8, so its fourth member is segment 5, past the one of
    // tag 6. With tag 0, as in the next call, the position is the absolute segment number.
    EXPECT_EQ(w.run.run([](RunState& st) { EXPECT_EQ(segment_by_tag(st, 5, 4), 5); }), StateRun::kReturned);
    EXPECT_EQ(w.run.run([](RunState& st) { EXPECT_EQ(segment_by_tag(st, 0, 8), 8); }), StateRun::kReturned);
    EXPECT_EQ(s.geometry.n, 8);
}

struct LookupErrorCase {
    int tag, k;
    const char* message;
};

TEST(SegmentByTag, RefusesPositionsThatNameNoSegment) {
    // Tag 5 has only 7 segments, so position 8 fails. Tag 3 does not exist, yet position 0 is
    // reported first, and a negative position gets the same message as zero.
    const LookupErrorCase cases[] = {
        {5, 8, "\n\n  NO SEGMENT HAS AN ITAG OF 5"},
        {3, 0,
         "\n  CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST NOT BE ZERO"},
        {0, -2,
         "\n  CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST NOT BE ZERO"},
        // Absolute numbers are checked against the structure: later stages index with them.
        {0, 12, "\n\n  CHECK DATA, SEGMENT NUMBER 12 IS GREATER THAN THE NUMBER OF SEGMENTS 7"},
    };
    for (const LookupErrorCase& c : cases) {
        Geometry w("GW 5 3 0 0 0 0 0 1 0.001\nGW 5 4 2 0 0 2 0 1 0.001\nGE 0\n");
        // Remembers where the geometry listing ends, so the comparison covers exactly the text
        // that the failed lookup adds.
        const std::size_t before = w.run.listing().size();
        EXPECT_EQ(w.run.run([&](RunState& st) { segment_by_tag(st, c.tag, c.k); }), -1);
        EXPECT_EQ(w.run.listing().substr(before), c.message);
    }
}

TEST(Limits, AStructureBeyondTheElementLimitIsAnAllocationFailure) {
    StateRun run("GW 1 2000 0 0 0 0 0 1 0.001\n");
    // Lowered before the section runs, so that 2000 segments exceed it.
    run.state.limits.max_elements = 1000;
    EXPECT_EQ(run.run(run_geometry_section), qir2c::kExitAllocationFailed);
    // Ten segments copied 2147483647 times pass the range of a 32-bit int. The refusal must
    // therefore come from a count that has not wrapped to a small or negative number.
    StateRun copies("GW 1 10 0 0 0 0 0 1 0.001\nGM 1 2147483647 0 0 0 1 0 0 0\n");
    EXPECT_EQ(copies.run(run_geometry_section), qir2c::kExitAllocationFailed);
}

}  // namespace
}  // namespace solver_test
