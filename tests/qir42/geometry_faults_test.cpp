// Decks that end the run inside the geometry section: each ends with its message.
#include <gtest/gtest.h>

#include <string>

#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/input/card_reader.hpp"
#include "tests/qir42/geometry_run.hpp"
#include "tests/qir42/listing_capture.hpp"

namespace qir42 {
namespace {

using testing::run_geometry;

// One row of the fault tables. expect_faults runs the deck and compares only the end of its
// listing with ending, so a row fixes the last thing printed before the stop and leaves the text
// ahead of it free. The field what only labels a failure.
struct fault_case {
    const char* what;
    const char* deck;
    // A std::string rather than a pointer, so that a row can join data_error to the lines expected
    // before or after it.
    std::string ending;  // the last lines of the listing
};

bool ends_with(const std::string& s, const std::string& tail) {
    // The size test must come first: with a tail longer than s the unsigned subtraction would wrap
    // and compare would throw. An empty tail matches any listing, so a row needs a real ending.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes the half-open range begin to end, so tables of any length share it. The checks are EXPECT
// and not ASSERT, so one failing deck does not hide the results of those after it.
void expect_faults(const fault_case* begin, const fault_case* end) {
    for (const fault_case* c = begin; c != end; ++c) {
        // Huge counts must end with a message, not by exhausting the machine.
        testing::allocation_ceiling_guard limit(std::size_t(64) << 20);
        // The ceiling of 64 MiB is set anew for each deck and lifted when the iteration ends.
        // Under it an oversized request ends in the reallocation message that the rows with huge
        // counts expect.
        const testing::geometry_run run = run_geometry(c->deck);
        EXPECT_TRUE(run.stopped) << c->what;
        // On failure only the last 600 characters of the listing are shown; a shorter listing is
        // shown whole, since the start is then 0.
        EXPECT_TRUE(ends_with(run.listing, c->ending))
            << c->what << "\n--- listing ends:\n"
            << run.listing.substr(run.listing.size() > 600 ? run.listing.size() - 600 : 0);
    }
}

// The general refusal of a geometry card. Some rows expect it alone, others with the echo of the
// card or of the taper before it, which shows how far the card got.
const std::string data_error = " DATAGN: STRUCTURE GEOMETRY DATA ERROR\n";

// The size rows go past 2147483647 in different ways: 100000 by 100000 patches are 10^10, and ten
// segments in 2147483647 sections are over 2 * 10^10. A GC card asking for lengths of 1E-9 on a
// wire of length 1 needs a billion segments. All of them must reach the allocation and fail there,
// not wrap to a small count that passes.
TEST(GeometryFaults, MendedFaultsEndWithTheirMessages) {
    // In the first row segment 3 is 1 long and so reaches only about 0.001. Wire 1 is 0.0058 away
    // and out of reach, but wire 2 is 0.0008 away, so segment 3 points back to 2. Wires 1 and 2
    // are 10 long and bridge their gap of 0.005. The ring therefore misses its start, and the walk
    // has to notice this instead of running on.
    const fault_case cases[] = {
        // 1. End tolerances that differ: the ring 1 -> 2 -> 3 -> 2 never returns to 1.
        {"junction walk that does not close",
         "GW 1 1 -0.005 0 0 -0.005 0 10 .001\nGW 2 1 0 0 0 0 0 -10 .001\nGW 3 1 0.0008 0 0 0.0008 1 0 "
         ".001\nGE\n",
         " CONECT: SEGMENT CONNECTION ERROR FOR SEGMENT    3\n"},
        // 2. Absolute segment numbers outside 1..n.
        {"GM range beyond the last segment", "GW 1 2 0 0 0 0 0 1 .001\nGM 0 0 0 0 0 0 0 0 0 5 0 5\nGE\n",
         "\n\n\n          ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT REFERENCE OF      0      5\n"},
        // 3. Negative segment counts.
        {"GW with -5 segments", "GW 1 -5 0 0 0 0 0 1 .001\nGE\n",
         "     1    0.00000    0.00000    0.00000     0.00000    0.00000    1.00000    0.00100     -5        "
         "1    -5       1\n" +
             data_error},
        {"GA with -2 segments", "GA 1 -2 1 0 90 .001\nGE\n", data_error},
        {"GH with -3 segments", "GH 1 -3 2 1 .1 .1 .001\nGE\n", data_error},
        {"CW with -1 segments", "CW 1 -1 0 0 1 1 0 1 .001 3 2\nGE\n", data_error},
        // 4. GR with fewer than one section.
        {"GR 0", "GW 1 2 0.1 0 0 0.5 0 0 .001\nGR 1 0\nGE\n",
         "      STRUCTURE ROTATED ABOUT Z-AXIS  0 TIMES.  LABELS INCREMENTED BY    1\n" + data_error},
        {"GR -3", "GW 1 2 0.1 0 0 0.5 0 0 .001\nGR 1 -3\nGE\n", data_error},
        // 5. Shapes and modes outside their tables.
        {"SP shape 4", "SP 0 4 0 0 0 1 0 0\nGE\n", " DATAGN: PATCH DATA ERROR\n"},
        {"SP shape -1", "SP 0 -1 0 0 0 1 0 0\nGE\n", " DATAGN: PATCH DATA ERROR\n"},
        {"CW mode 4", "CW 1 4 0 0 1 1 0 1 .001 4 2 1\nGE\n",
         " CATNRY: ERROR - INCORRECT PARAMETERS RECEIVED\n"},
        {"CW mode 0", "CW 1 4 0 0 1 1 0 1 .001 0 2 1\nGE\n",
         " CATNRY: ERROR - INCORRECT PARAMETERS RECEIVED\n"},
        // 6. Sizes beyond 32 bits, and card reals that saturate.
        {"GM with 2147483647 copies", "GW 1 100 0 0 0 0 0 1 .001\nGM 1 2147483647 0 0 0 0 0 1\nGE\n",
         " REALLOC_ELEM_DAT: Error reallocating ICON1\n"},
        {"SM of 100000 by 100000", "SM 100000 100000 0 0 0 1 0 0\nSC 0 0 1 1 0\nGE\n",
         " REALLOC_ELEM_DAT: Error reallocating ICON1\n"},
        {"GR with 2147483647 sections", "GW 1 10 0.1 0 0 0.5 0 0 .001\nGR 1 2147483647\nGE\n",
         " REALLOC_ELEM_DAT: Error reallocating ICON1\n"},
        {"GX copies past 32 bits", "GW 1 2000000000 0.1 0.1 0.1 0.2 0.2 0.2 .001\nGE\n",
         " REALLOC_ELEM_DAT: Error reallocating ICON1\n"},
        {"GC computing a billion segments", "GW 1 0 0 0 0 0 0 1 0\nGC 2 0 1 .001 .001 1E-9 1E-9\nGE\n",
         " REALLOC_ELEM_DAT: Error reallocating ICON1\n"},
        {"GM position that saturates", "GW 1 2 0 0 0 0 0 1 .001\nGM 1 0 0 0 0 0 0 0 1 1E30 0 0\nGE\n",
         "ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT REFERENCE OF      1*******\n"},
        {"CW mode that saturates", "CW 1 4 0 0 1 1 0 1 .001 1E30 2 1\nGE\n",
         " CATNRY: ERROR - INCORRECT PARAMETERS RECEIVED\n"},
    };
    // The row with position 1E30 expects asterisks because the saturated integer has more digits
    // than the seven columns of its field.
    expect_faults(std::begin(cases), std::end(cases));
}

// The limit rows follow from the connection codes: 80001 means patch 1, so a segment with that
// number could not be told from it. The total is what counts, whether it comes from one card or
// from copies, as with 2 * 40001 = 80002.
TEST(GeometryFaults, ErrorsOfTheSectionAndItsGenerators) {
    // Several rows sit just past a boundary. The backward arc runs from 10 to -350.01, a span of
    // 360.01 degrees. The quadrilateral has its fourth corner 0.1 above the plane of the other
    // three. The segment of no length has no direction, so its angles print as NaN, and the
    // segment table is still listed before the run stops.
    const fault_case cases[] = {
        {"unknown card", "GW 1 1 0 0 0 0 0 1 .001\nXX 3 4 1.5\nGE\n",
         data_error + " XX  3    4   1.50000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"},
        {"GC without a zero-radius GW", "GC 0 0 1 .001 .002\nGE\n",
         " GC  0    0   1.00000   0.00100   0.00200   0.00000   0.00000   0.00000   0.00000\n"},
        {"zero radius without GC", "GW 1 2 0 0 0 0 0 1 0\nGE\n", data_error},
        {"deck ends after a zero-radius GW", "GW 1 2 0 0 0 0 0 1 0\n", data_error},
        {"GC with a zero last radius", "GW 1 2 0 0 0 0 0 1 0\nGC 0 0 1 .001 0\nGE\n",
         "                                 RADIUS FROM  0.00100 TO  0.00000\n" + data_error},
        {"GF after a wire", "GW 1 1 0 0 0 0 0 1 .001\nGF\nGE\n",
         " DATAGN: ERROR - GF MUST BE FIRST COMMAND IN GEOMETRY DATA SECTION\n"},
        {"GF first naming a missing file", "GF 0 NGF.DAT\nGE\n", " Error reading NGF file\n"},
        {"SC out of place", "GW 1 1 0 0 0 0 0 1 .001\nSC 0 1 1 1 0\nGE\n", " DATAGN: PATCH DATA ERROR\n"},
        {"SC after a triangle", "SP 0 2 0 0 0 1 0 0\nSC 0 0 1 1 0\nSC 0 1 1 2 0\nGE\n",
         " DATAGN: PATCH DATA ERROR\n"},
        {"SC after SM", "SM 2 2 0 0 0 1 0 0\nSC 0 0 1 1 0\nSC 0 1 1 2 0\nGE\n",
         " DATAGN: PATCH DATA ERROR\n"},
        {"SP not followed by SC", "SP 0 1 0 0 0 1 0 0\nGE\n",
         "          0.00000    0.00000    0.00000    -1.00000    0.00000    0.00000\n DATAGN: PATCH DATA "
         "ERROR\n"},
        {"SP with I1 not 0", "SP 1 1 0 0 0 1 0 0\nGE\n", " DATAGN: PATCH DATA ERROR\n"},
        {"SM of 0 rows", "SM 2 0 0 0 0 1 0 0\nSC 0 0 1 1 0\nGE\n", " DATAGN: PATCH DATA ERROR\n"},
        {"quadrilateral out of plane", "SP 0 3 0 0 0 1 0 0\nSC 0 0 1 1 0 0 1 0.1\nGE\n",
         " PATCH: ERROR - CORNERS OF QUADRILATERAL PATCH DO NOT LIE IN A PLANE\n"},
        {"segment across the mirror plane", "GW 1 1 0 0 -0.5 0 0 0.5 .001\nGX 1 001\nGE\n",
         " REFLEC: GEOMETRY DATA ERROR - SEGMENT    1 LIES IN PLANE OF SYMMETRY\n"},
        {"patch in the mirror plane", "SP 0 0 0 0 0 90 0 1\nGX 1 010\nGE\n",
         " REFLEC: GEOMETRY DATA ERROR - PATCH   1 LIES IN PLANE OF SYMMETRY\n"},
        {"arc beyond 360 degrees", "GA 1 8 1 0 360.001 .001\nGE\n",
         " ARCQIR: ERROR - ARC ANGLE EXCEEDS 360. DEGREES\n"},
        {"arc beyond 360 degrees backwards", "GA 1 8 1 10 -350.01 .001\nGE\n",
         " ARCQIR: ERROR - ARC ANGLE EXCEEDS 360. DEGREES\n"},
        {"tapered start longer than the wire", "GW 1 0 0 0 0 0 0 1 0\nGC 2 0 1 .001 .001 1 .1\nGE\n",
         " RDLSOL: ERROR - ILLEGAL STARTING SEGMENT LENGTH\n"},
        {"tapered end of zero length", "GW 1 0 0 0 0 0 0 1 0\nGC 2 0 1 .001 .001 .1 0\nGE\n",
         " RDLSOL: ERROR - ILLEGAL FINAL SEGMENT LENGTH\n"},
        {"vertical catenary", "CW 1 4 0 0 0 0 0 1 .001 3 2\nGE\n",
         " CATNRY: ERROR - INCORRECT PARAMETERS RECEIVED\n"},
        {"below ground", "GW 1 2 0 0 -0.01 0 0 1 .001\nGE 1\n",
         " CONECT: ERROR - SEGMENT    1 EXTENDS BELOW GROUND\n"},
        {"in the ground plane", "GW 1 1 0 0 0 1 0 0 .001\nGE 1\n",
         " CONECT: ERROR - SEGMENT    1 LIES IN GROUND PLANE\n"},
        {"zero-length segment", "GW 1 1 0 0 0 0 0 0 .001\nGE 0 -1\n",
         "     1   0.00000   0.00000   0.00000       NaN        NaN   0.00000   0.00100     0    1    0      "
         "1\n"
         " DATAGN: SEGMENT DATA ERROR\n"},
        {"zero radius", "GW 1 1 0 0 0 0 0 1 1E-30\nGE\n", " DATAGN: SEGMENT DATA ERROR\n"},
        {"overlapping wires with check control 0",
         "GW 1 1 0 0 0 0 0 1 .001\nGW 2 1 0 0 0.5 0 0 1.5 .001\nGE 0 0\n",
         "\n SEGCHK: ERROR - SEGMENTS   1 AND   2 ARE PARALLEL AND OVERLAPPING\n"},
        {"an empty structure", "GE\n",
         "   TOTAL SEGMENTS USED=    0     NO. SEG. IN A SYMMETRIC CELL=    0     SYMMETRY FLAG=  0\n\n"
         " CONECT: ERROR - THE STRUCTURE IS EMPTY (NO SEGMENT AND NO PATCH); NOTHING WAS SOLVED\n"},
        {"an empty structure over ground and mirrored", "GX 1 110\nGE 1\n",
         " CONECT: ERROR - THE STRUCTURE IS EMPTY (NO SEGMENT AND NO PATCH); NOTHING WAS SOLVED\n"},
        // End codes above 80000 name patches: one segment more is refused, however made.
        {"one wire of more segments than the limit", "GW 1 80001 0 0 0 0 0 1000 .001\nGE\n",
         " DATAGN: ERROR - THE STRUCTURE HAS      80001 SEGMENTS, MORE THAN THE LIMIT OF 80000 SEGMENTS\n"},
        {"copies of more segments than the limit", "GW 1 40001 0 0 0 0 0 1000 .001\nGM 1 1 0 0 0 1 0 0\nGE\n",
         " DATAGN: ERROR - THE STRUCTURE HAS      80002 SEGMENTS, MORE THAN THE LIMIT OF 80000 SEGMENTS\n"},
    };
    expect_faults(std::begin(cases), std::end(cases));
}

// A count of zero with a nonzero radius is accepted and adds nothing, unlike a negative count,
// which stops the run. The three segments all come from the second card, so segment 1 carries tag
// 2.
TEST(GeometryFaults, ZeroSegmentsStayAsSpecified) {
    const testing::geometry_run run = run_geometry("GW 1 0 0 0 0 0 0 1 .001\nGW 2 3 0 0 0 0 0 1 .001\nGE\n");
    EXPECT_FALSE(run.stopped) << run.listing;
    EXPECT_EQ(model_data.n, 3);
    EXPECT_EQ(model_data.itag(1), 2);
}

// The missing GE counts as the end of the geometry, and each of the two reads after it yields EN,
// so end of input can be read more than once. datagn is called directly because the deck unit must
// stay open for those reads.
TEST(GeometryFaults, ADeckWithoutEndCardsEndsAsWithThem) {
    // Units left open by an earlier test are closed first, so that the deck and the listing can be
    // opened afresh.
    units().close_all();
    units().open_input_text(unit_numbers::deck, "GW 1 5 0 0 0 0 0 1 .001\n");
    units().open_output_memory(unit_numbers::listing);
    datagn();
    EXPECT_EQ(model_data.n, 5);
    command_card card;
    readmn(unit_numbers::deck, card);
    EXPECT_EQ(card.mnemonic, "EN");
    readmn(unit_numbers::deck, card);
    EXPECT_EQ(card.mnemonic, "EN");
    units().close_all();
}

// Segments 1 to 10 have tag 3 and segments 11 to 20 tag 4. With tag 0 the position is the absolute
// segment number; otherwise it counts within the tag, so the second segment of tag 4 is 10 + 2 =
// 12.
TEST(Isegno, TagsPositionsAndRefusals) {
    // The arrays are requested for exactly as many segments as are in use, so position 21 lies
    // beyond the last one and must be refused before it is used as an index.
    alloc_model_data(20);
    model_data.n = 20;
    for (int i = 1; i <= 20; ++i) model_data.itag(i) = i <= 10 ? 3 : 4;
    EXPECT_EQ(isegno(0, 12), 12);
    EXPECT_EQ(isegno(4, 2), 12);
    EXPECT_EQ(isegno(3, 10), 10);
    struct refusal {
        int tag, position;
        const char* listing;
    };
    // A zero position is reported ahead of anything else, also with tag 0. The other rows miss by
    // range: 21 and -1 are outside 1 to 20, tag 3 has no eleventh segment, and no segment has tag
    // 9.
    const refusal cases[] = {
        {3, 0,
         "    ISEGNO: ERROR - PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST NOT BE "
         "ZERO\n"},
        {0, 0,
         "    ISEGNO: ERROR - PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST NOT BE "
         "ZERO\n"},
        {0, 21, "\n\n\n          ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT REFERENCE OF      0     21\n"},
        {0, -1, "\n\n\n          ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT REFERENCE OF      0     -1\n"},
        {3, 11, "\n\n\n          ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT REFERENCE OF      3     11\n"},
        {9, 1, "\n\n\n          ISEGNO: ERROR - NO SEGMENT HAS A TAG-SEGMENT REFERENCE OF      9      1\n"},
    };
    for (const refusal& r : cases) {
        const auto out = testing::capture_listing([&] { isegno(r.tag, r.position); });
        EXPECT_TRUE(out.stopped);
        // The whole listing is compared, not just its end, so a refusal must print its one message
        // and nothing more.
        EXPECT_EQ(out.listing, r.listing) << r.tag << " " << r.position;
    }
}

// 50000 squared is 2500000000, above the 32-bit limit of 2147483647, so the product has to be
// formed in 64 bits before it is stored. The run still finishes, so a reservation of this size is
// recorded without being refused.
TEST(GeometryFaults, MatrixReserveIsFormedInSixtyFourBits) {
    const testing::geometry_run run = run_geometry("GW 1 1 0 0 0 0 0 1 .001\nMX 50000\nGE\n");
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(cmarray.maxmatn, 50000);
    EXPECT_EQ(cmarray.iresrv, 2500000000LL);
    EXPECT_NE(run.listing.find("\n ***** CM memory reserved for   50000**2 complex numbers\n"),
              std::string::npos);
}

}  // namespace
}  // namespace qir42

namespace qir42 {
namespace {

TEST(GeometryFaults, AWireEndJoinsOnePatchOnly) {
    // A patch of no area splits into parts that all share its centre; the wire end at
    // that centre joins the first part and the split stops there.
    const testing::geometry_run run =
        testing::run_geometry("SP 0 0 0 0 0 0 0 0\nGW 2 1 -3 0 0 0 0 0 .1\nGE\n");
    // Four parts mean one split. Had the search gone on to another part at the same point, a
    // second split would have added three more and given seven.
    EXPECT_EQ(model_data.m, 4) << run.listing;
    // End 2 of the wire lies at the shared centre, and 80001 is the code of patch 1, the first of
    // the four parts.
    EXPECT_EQ(model_data.icon2(1), 80001);
}

}  // namespace
}  // namespace qir42
