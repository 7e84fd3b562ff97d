// The connection analysis at GE: which ends join, junction averaging, the ground plane
// and patch attachment, and the segment tables it writes.
#include <cmath>

#include "solver/geometry_section.hpp"
#include "solver_test_support.hpp"

namespace solver_test {
namespace {

// Each test runs a short deck through the geometry section, most of them by way of Connected, and
// then reads the connection codes, the segment tables or the listing text. A code of 0 is a free
// end. A positive code names the segment joined end 2 to end 1, and a negative one a segment
// joined by the same kind of end. A segment's own number means the ground, and numbers above
// 100000 mean a patch. The icon1() and icon2() accessors count segments from 1, while the arrays
// in g() count from 0.
TEST(Connections, SharedEndsPointAtEachOther) {
    Connected same_way("GW 1 4 0 0 0 0 0 1 0.001\nGW 2 4 0 0 1 0 0 2 0.001\nGE 0\n");
    ASSERT_EQ(same_way.status, StateRun::kReturned);
    // The wires have four segments each, so the joint at z = 1 lies between end 2 of segment 4 and
    // end 1 of segment 5.
    EXPECT_EQ(same_way.icon2(4), 5);
    EXPECT_EQ(same_way.icon1(5), 4);
    EXPECT_EQ(same_way.icon1(1), 0);
    EXPECT_EQ(same_way.icon2(8), 0);
    Connected end1_to_end1("GW 1 1 0 0 0 0 0 1 0.001\nGW 2 1 0 0 0 1 0 0 0.001\nGE 0\n");
    // Like ends meeting give negative codes, which tell a walk along the wires that the direction
    // reverses there.
    EXPECT_EQ(end1_to_end1.icon1(1), -2);
    EXPECT_EQ(end1_to_end1.icon1(2), -1);
    Connected end2_to_end2("GW 1 1 0 0 0 0 0 1 0.001\nGW 2 1 1 0 1 0 0 1 0.001\nGE 0\n");
    EXPECT_EQ(end2_to_end2.icon2(1), -2);
    EXPECT_EQ(end2_to_end2.icon2(2), -1);
}

TEST(Connections, EndsJoinWithinAThousandthOfTheSegmentLength) {
    // Both wires are about 1 long, so the tolerance is about 0.001: a gap of 0.0005 joins and one
    // of 0.0015 does not.
    Connected near("GW 1 1 0 0 0 0 0 1 0.001\nGW 2 1 0.0005 0 1 1 0 1 0.001\nGE 0\n");
    EXPECT_EQ(near.icon2(1), 2);
    Connected apart("GW 1 1 0 0 0 0 0 1 0.001\nGW 2 1 0.0015 0 1 1 0 1 0.001\nGE 0\n");
    EXPECT_EQ(apart.icon2(1), 0);
}

TEST(Connections, ThreeWiresMeetAtTheirAveragePoint) {
    // Segments 4, 5 and 9 end within the tolerance of each other near (0, 0, 1).
    Connected j(
        "GW 1 4 0 0 0 0 0 1 0.001\nGW 2 4 0 0 1.00005 1 0 1 0.001\nGW 3 1 0 1 0 0 0.0001 1 0.001\nGE 0\n");
    ASSERT_EQ(j.status, StateRun::kReturned);
    // The codes run from 4 to 5, from 5 to 9 and from 9 back to 4, a junction of three ends. The
    // capacity is one more than the ends met, hence 4.
    EXPECT_EQ(j.run.state.basis.capacity, 4);
    const std::string listing = j.run.listing();
    EXPECT_NE(
        listing.find(
            "\n\n    ---------- MULTIPLE WIRE JUNCTIONS ----------\n    JUNCTION  SEGMENTS (- FOR END 1, "
            "+ FOR END 2)\n       1          4   -5    9"),
        std::string::npos)
        << listing;
    // All three ends were moved to their average point.
    const GeometryStore& g = j.g();
    // Index 3 is segment 4. The heights 1, 1.00005 and 1 average to 3.00005 / 3, and the y values
    // 0, 0 and 0.0001 to 0.0001 / 3.
    EXPECT_NEAR(static_cast<double>(g.z2[3]), (3 + 0.00005) / 3, 1e-12);
    EXPECT_NEAR(static_cast<double>(g.y2[3]), 0.0001 / 3, 1e-12);
    // Exact equality is meant: joined ends must hold the identical point, not merely close ones.
    EXPECT_EQ(g.y2[3], g.y2[8]);
    EXPECT_EQ(g.z2[3], g.z2[8]);
}

TEST(Connections, CapacityIsOneWithoutJunctionsAndThreeForPlainJoins) {
    Connected single("GW 1 1 0 0 0 0 0 1 0.001\nGE 0\n");
    EXPECT_EQ(single.run.state.basis.capacity, 1);
    Connected chain("GW 1 3 0 0 0 0 0 1 0.001\nGE 0\n");
    // Each inner joint has two ends, and two plus one gives 3.
    EXPECT_EQ(chain.run.state.basis.capacity, 3);
    EXPECT_EQ(chain.run.state.basis.const_coef.size(), 3u);
}

TEST(Connections, GroundPlaneTakesTheEndsOnIt) {
    Connected vertical("GW 1 2 0 0 0 0 0 1 0.001\nGE 1\n");
    ASSERT_EQ(vertical.status, StateRun::kReturned);
    EXPECT_EQ(vertical.icon1(1), 1);  // its own number: connected to its image
    const std::string listing = vertical.run.listing();
    EXPECT_NE(
        listing.find("\n\n     GROUND PLANE SPECIFIED.\n     WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE "
                     "INTERPOLATED TO IMAGE IN GROUND PLANE.\n"),
        std::string::npos);
    // A flag of -1 still announces the ground plane but leaves the end at z = 0 free, so no
    // current is carried over to an image.
    Connected no_image("GW 1 2 0 0 0 0 0 1 0.001\nGE -1\n");
    EXPECT_EQ(no_image.icon1(1), 0);
    const std::string plain = no_image.run.listing();
    EXPECT_NE(plain.find("\n\n     GROUND PLANE SPECIFIED."), std::string::npos);
    EXPECT_EQ(plain.find("INTERPOLATED TO IMAGE"), std::string::npos);
}

TEST(Connections, GroundUndoesAnXyReflectionItReplaces) {
    Connected r("SP 0 0 0.3 0.2 0.5 90 0 0.01\nGX 0 1\nGE 1\n");
    ASSERT_EQ(r.status, StateRun::kReturned);
    EXPECT_EQ(r.g().mp, r.g().m);
    EXPECT_EQ(r.g().ipsym, 0);
    // The newline matters in this search, because the totals line also holds the word SYMMETRY,
    // followed there by FLAG.
    EXPECT_EQ(r.run.listing().find("SYMMETRY\n"), std::string::npos);
}

TEST(Connections, WireOnAPatchCentreSplitsThePatch) {
    Connected p("SP 0 0 0 0 0 90 0 1\nGW 1 2 0 0 0 0 0 1 0.001\nGE 0\n");
    ASSERT_EQ(p.status, StateRun::kReturned);
    EXPECT_EQ(p.g().m, 4);
    EXPECT_EQ(p.g().mp, 4);
    // The code is 100000 plus the patch number, here patch 1 of the four quarters.
    EXPECT_EQ(p.icon1(1), 100001);
    for (std::size_t q = 0; q < 4; ++q) EXPECT_EQ(static_cast<double>(p.g().patch_area[q]), 0.25);
    // A second end on the same centre stays a wire connection, and nothing splits again.
    Connected two("SP 0 0 0 0 0 90 0 1\nGW 1 1 0 0 0 0 0 1 0.001\nGW 2 1 0 0 0 1 0 0 0.001\nGE 0\n");
    EXPECT_EQ(two.g().m, 4);
    EXPECT_EQ(two.icon1(1), 100001);
    // End 1 of segment 2 finds end 1 of segment 1 at the same point and takes code -1, while
    // segment 1 keeps its patch code.
    EXPECT_EQ(two.icon1(2), -1);
}

TEST(Connections, SymmetryReport) {
    struct Case {
        const char* deck;
        const char* line;
    };
    // The wire stands clear of all three coordinate planes, so each reflection is valid. Each
    // digit 1 in the GX number adds a plane, as 111 gives 3.
    const Case cases[] = {
        {"GW 1 2 1 0 0 1 0 1 0.001\nGR 1 4\nGE 0\n", "\n  STRUCTURE HAS 4 FOLD ROTATIONAL SYMMETRY\n"},
        {"GW 1 1 0.2 0.3 0.1 0.2 0.3 0.5 0.001\nGX 0 111\nGE 0\n",
         "\n  STRUCTURE HAS 3 PLANES OF SYMMETRY\n"},
        {"GW 1 1 0.2 0.3 0.1 0.2 0.3 0.5 0.001\nGX 0 11\nGE 0\n", "\n  STRUCTURE HAS 2 PLANES OF SYMMETRY\n"},
        {"GW 1 1 0.2 0.3 0.1 0.2 0.3 0.5 0.001\nGX 0 100\nGE 0\n",
         "\n  STRUCTURE HAS 1 PLANES OF SYMMETRY\n"},
    };
    for (const Case& c : cases) {
        Connected s(c.deck);
        EXPECT_NE(s.run.listing().find(c.line), std::string::npos) << c.deck;
    }
    Connected empty("GE 0\n");
    EXPECT_EQ(empty.status, StateRun::kReturned);
    EXPECT_NE(
        empty.run.listing().find(
            "\n\n     TOTAL SEGMENTS USED: 0   SEGMENTS IN A SYMMETRIC CELL: 0   SYMMETRY FLAG: 0\n\n\n"),
        std::string::npos);
}

TEST(Connections, SegmentLinesGoToAnOpenPlotFileWhenGeAsks) {
    // A plot file opened by a PL card of an earlier structure stays open for this one.
    TempFile plot(".plt");
    // StateRun is used directly because the plot file has to be in place before the geometry
    // section runs.
    StateRun run("GW 1 2 0 0 0 0 0 1 0.001\nGE 0 1\n");
    run.state.plot_file.reset(std::fopen(plot.path().c_str(), "w"));
    ASSERT_EQ(run.run(run_geometry_section), StateRun::kReturned);
    // Resetting closes the file, which flushes the buffered lines before they are read back.
    run.state.plot_file.reset();
    EXPECT_EQ(
        read_file(plot.path()),
        "  0.0000E+00   0.0000E+00   2.5000E-01   5.0000E-01   9.0000E+01   0.0000E+00   1.0000E-03     0"
        "     1     2\n"
        "  0.0000E+00   0.0000E+00   7.5000E-01   5.0000E-01   9.0000E+01   0.0000E+00   1.0000E-03     1"
        "     2     0\n");
    EXPECT_EQ(run.state.settings.plot_flags, (std::array<int, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace solver_test
