// Insulating sheaths: a sheath of the surrounding medium leaves the bare wire's input
// impedance, a real dielectric sheath lowers the resonance; the table rows, the overlap
// warning after all rows, the permittivity of each conductivity sign, and the refused
// ranges and radii.
#include <gtest/gtest.h>

#include <string>

#include "listing_capture.hpp"
#include "loaded_structure.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/solution/sheaths.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

using testing::RunSettings;
using testing::SheathEntry;
using testing::Wire;

// Attaches sheath entries to one 21-segment dipole and checks either the solved input impedance or
// what inset leaves in brins and ceins and prints. The shorter tests call prepare, adjust the
// global blocks where needed, then call inset while a ListingCapture is alive to collect the
// output. An entry holds tag, first and last segment, relative permittivity, conductivity and
// sheath radius. The sheath counters are global and outlive a test, so some tests set them back to
// zero.
const std::vector<Wire> kDipole = {{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}};

// Gives the zero-based index of the first line containing the text, or -1 when there is none.
// Callers therefore test for presence with >= 0, for absence with < 0, and compare two indices to
// check printing order.
int line_index(const testing::ListingCapture& l, const std::string& text) {
    const auto lines = l.lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// Setting n2 to 1 makes the wire new from its first segment, with no file part ahead of it. A test
// that needs a file part must change n1 and n2 after this call.
void prepare(const std::vector<SheathEntry>& sheaths) {
    testing::build_structure(kDipole, false);
    model_data.n2 = 1;
    conset();
    testing::set_sheaths(sheaths);
}

TEST(Sheaths, SheathOfTheMediumIsTheBareWire) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    RunSettings run;
    testing::build_structure(kDipole, false);
    testing::single_voltage_source(11);
    testing::set_loads({});
    testing::set_sheaths({});
    const complex bare = testing::solve_loaded(run);
    testing::build_structure(kDipole, false);
    // Tag 0 with range 0 to 0 selects every segment. Permittivity 1 with zero conductivity has no
    // contrast to the surrounding free space, so only rounding may separate the two impedances.
    testing::set_sheaths({{0, 0, 0, 1.0, 0.0, 0.003}});
    const complex same = testing::solve_loaded(run);
    EXPECT_LT(std::abs(same - bare), 1e-9 * std::abs(bare)) << same << " " << bare;
    // A dielectric sheath slows the wave: the dipole is electrically longer, more inductive.
    testing::build_structure(kDipole, false);
    testing::set_sheaths({{0, 0, 0, 3.0, 0.0, 0.003}});
    const complex coated = testing::solve_loaded(run);
    EXPECT_GT(coated.imag(), bare.imag() + 5.0) << coated << " " << bare;
    zload_sheath.nins = 0;
}

TEST(Sheaths, PermittivityAndRangePerEntry) {
    testing::ListingCapture listing;
    conset();
    const double w = 1e8;
    // Turns a positive conductivity into the imaginary part of the permittivity: at w = 1e8, c is
    // about 1129, so 1e-3 gives about 2 - 1.13j. A negative value is used directly, so -0.5 gives
    // 2 - 0.5j.
    const double c = 1.0 / (w * constn.eps0);
    struct Case {
        SheathEntry entry;
        int first, last;  // segments sheathed
        complex eps;
    } cases[] = {
        {{0, 0, 0, 2.0, 0.0, 0.002}, 1, 21, complex(2.0, 0.0)},        // every segment, exactly epsin
        {{0, 3, 5, 2.0, 1e-3, 0.002}, 3, 5, complex(2.0, -1e-3 * c)},  // by number, lossy
        {{0, 7, 7, 2.0, -0.5, 0.002}, 7, 7, complex(2.0, -0.5)},       // the imaginary part itself
        {{1, 2, 4, 3.0, 0.0, 0.002}, 2, 4, complex(3.0, 0.0)},         // 2nd to 4th of tag 1
        {{1, 0, 0, 3.0, 0.0, 0.002}, 1, 21, complex(3.0, 0.0)},        // all of tag 1
    };
    for (const Case& k : cases) {
        prepare({k.entry});
        inset(w);
        for (int j = 1; j <= 21; ++j) {
            const bool in = j >= k.first && j <= k.last;
            // Segments outside the range are checked too. The first case sheaths all 21, so in the
            // second case segment 1 would still show radius 0.002 if old values survived.
            EXPECT_EQ(zload_sheath.brins(j), in ? 0.002 : 0.0) << j;
            EXPECT_EQ(zload_sheath.ceins(j), in ? k.eps : complex(1.0)) << j;
        }
    }
}

TEST(Sheaths, OverlapWarnsOnceAfterAllRowsAndTheLaterEntryStands) {
    testing::ListingCapture listing;
    // Segment 4 lies in the first two entries and segment 5 in all three, so segment 4 must end
    // with the second entry's values and segment 5 with the third's, yet one warning covers both.
    prepare({{0, 1, 5, 2.0, 0.0, 0.002}, {0, 4, 8, 4.0, 0.0, 0.003}, {0, 5, 5, 5.0, 0.0, 0.004}});
    inset(1e8);
    EXPECT_EQ(zload_sheath.ceins(4), complex(4.0));
    EXPECT_EQ(zload_sheath.brins(5), 0.004);
    const auto lines = listing.lines();
    int warnings = 0;
    for (const std::string& l : lines)
        if (l == " INSET: WARNING - OVERLAPPING SHEATH SPECIFICATIONS.  LAST ONE WAS USED.") ++warnings;
    EXPECT_EQ(warnings, 1);
    // Tag, first and last segment are printed six columns wide, and only the third entry has the
    // range 5 to 5, so this text finds its row.
    const int last_row = line_index(listing, "     0     5     5");
    EXPECT_LT(last_row, line_index(listing, "OVERLAPPING"));
    EXPECT_EQ(lines[last_row].substr(21, 18), "     0     5     5");
    EXPECT_EQ(lines[last_row].substr(41, 12), " 5.00000E+00");
    EXPECT_EQ(lines[last_row].substr(71, 12), " 4.00000E-03");
}

TEST(Sheaths, RefusedEntriesStopWithTheirLine) {
    struct Case {
        SheathEntry entry;
        const char* line;
    } cases[] = {
        {{0, 3, 3, 2.0, 0.0, 0.001}, " INSET: ERROR - SHEATH RADIUS .LE. SEGMENT RADIUS FOR SEGMENT    3"},
        {{0, 20, 25, 2.0, 0.0, 0.002},
         " INSET: ERROR -- NO SEGMENTS MATCHED THE RANGE ON THE PREVIOUS IS COMMAND"},
        {{0, 6, 5, 2.0, 0.0, 0.002},
         " INSET: ERROR -- NO SEGMENTS MATCHED THE RANGE ON THE PREVIOUS IS COMMAND"},
        {{9, 0, 0, 2.0, 0.0, 0.002},
         " INSET: ERROR -- NO SEGMENTS MATCHED THE RANGE ON THE PREVIOUS IS COMMAND"},
        {{1, 30, 31, 2.0, 0.0, 0.002},
         " INSET: ERROR -- NO SEGMENTS MATCHED THE RANGE ON THE PREVIOUS IS COMMAND"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a message from an earlier case from satisfying this
        // one; several cases expect the same line.
        testing::ListingCapture listing;
        prepare({c.entry});
        EXPECT_THROW(inset(1e8), stop_run) << c.line;
        EXPECT_GE(line_index(listing, c.line), 0) << c.line;
    }
    // Sheaths of the file part: refused at or below n1.
    testing::ListingCapture listing;
    prepare({{0, 2, 3, 2.0, 0.0, 0.002}});
    // Segments 1 to 5 now count as the file part, so the entry for 2 to 3 falls inside it. Its
    // radius of 0.002 exceeds the wire's 0.001, which leaves the section as the only ground for
    // refusal.
    model_data.n1 = 5;
    model_data.n2 = 6;
    EXPECT_THROW(inset(1e8), stop_run);
    EXPECT_GE(line_index(listing, " INSET: ERROR - SHEATH MAY NOT BE ADDED TO WIRE IN NGF SECTION"), 0);
}

TEST(Sheaths, FileSheathsAloneOnlyPrintTheirNote) {
    testing::ListingCapture listing;
    prepare({});
    // Set after prepare, with no new entries, so that inset has just the file's sheaths to report
    // and prints no parameter table.
    zload_sheath.ninsf = 2;
    inset(1e8);
    EXPECT_GE(line_index(listing, "**** WIRE SHEATHS IN NGF SECTION ****"), 0);
    EXPECT_LT(line_index(listing, "WIRE SHEATH PARAMETERS"), 0);
    zload_sheath.ninsf = 0;
}

}  // namespace
}  // namespace qir42
