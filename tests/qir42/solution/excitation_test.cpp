// Excitation and input parameters: voltage sources that add, the end-cap correction
// reaching every equation, a current source alone giving nothing here, and the row of
// the ANTENNA INPUT PARAMETERS table at its columns.
#include "qir42/solution/excitation.hpp"

#include <gtest/gtest.h>

#include "listing_capture.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "scratch_directory.hpp"
#include "wire_structure.hpp"

namespace qir42 {
namespace {

// Builds a seven-segment dipole and loads the source tables from tuples of type, segment, real
// part and imaginary part, leaving everything ready for a direct call of etmns.
void dipole_with_sources(const std::vector<std::tuple<int, int, double, double>>& sources) {
    testing::build_structure({{1, 7, 0, 0, -0.25, 0, 0, 0.25, 0.001}}, false);
    testing::prepare_environment(testing::RunSettings{});
    testing::prepare_frequency(testing::RunSettings{});
    // Set by hand, one equation per segment, because the tests using this helper call etmns
    // without filling or factoring a matrix.
    cmarray.neqmat = model_data.n;
    alloc_source_dat(static_cast<int>(sources.size()));
    source_mod.nsorc = static_cast<int>(sources.size());
    int s = 0;
    for (auto [type, seg, re, im] : sources) {
        // The source arrays count from 1, so the index moves on before the first store.
        ++s;
        source_mod.isortp(s) = type;
        source_mod.psor1(s) = seg;
        source_mod.psor2(s) = re;
        source_mod.psor3(s) = im;
    }
}

TEST(Excitation, VoltageSourcesAddAndEndCapsReachEveryEquation) {
    testing::ListingCapture listing;
    dipole_with_sources({{1, 4, 1.0, 0.0}, {1, 4, 0.5, -2.0}});
    etmns(crnt_mod.cur);
    const double s = model_data.si(4);
    // Both sources sit on segment 4, so its entry is minus their sum over the segment length: 1 +
    // (0.5 - 2j) = 1.5 - 2j. The other entries must be exactly zero.
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(crnt_mod.cur(i), i == 4 ? -complex(1.5, -2.0) / s : complex(0.0)) << i;
    vlcapc.capmodel = 1;
    etmns(crnt_mod.cur);
    // Only a difference from the plain right-hand side is asked of each entry, not its size.
    for (int i = 1; i <= 7; ++i)
        EXPECT_GT(std::abs(crnt_mod.cur(i) - (i == 4 ? -complex(1.5, -2.0) / s : 0.0)), 0.0);
    // The switch is global and would otherwise carry over into later excitations.
    vlcapc.capmodel = 0;
    // A current source adds nothing to the right-hand side.
    dipole_with_sources({{5, 4, 1.0, 0.0}});
    etmns(crnt_mod.cur);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(crnt_mod.cur(i), complex(0.0));
}

TEST(Excitation, InputParameterRowAtItsColumns) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    const complex z = testing::input_impedance({{3, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}},
                                               testing::RunSettings{1.0e2, -1, 0, 0, 0, 0, 56250000, 3, 0});
    const auto lines = listing.lines();
    std::size_t h = 0;
    while (h < lines.size() && lines[h].find("ANTENNA INPUT PARAMETERS") == std::string::npos) ++h;
    // Stops here if the title was not found (h is then lines.size()) or the table is cut short,
    // before lines are indexed.
    ASSERT_LT(h + 4, lines.size());
    EXPECT_EQ(lines[h], std::string(42, ' ') + "- - - ANTENNA INPUT PARAMETERS - - -");
    EXPECT_EQ(lines[h + 2].substr(0, 32), "   TAG   SEG.    VOLTAGE (VOLTS)");
    const std::string row = lines[h + 4];
    // The fixed offsets below run up to 108 + 12 = 120.
    ASSERT_EQ(row.size(), 120u);
    EXPECT_EQ(row.substr(1, 5), "    3");
    EXPECT_EQ(row.substr(7, 5), "   11");
    EXPECT_EQ(row.substr(12, 12), " 1.00000E+00");
    // Five decimals, as in 1.00000E+00, round by at most 5e-6 of the value, within this tolerance.
    EXPECT_NEAR(std::stod(row.substr(60, 12)), z.real(), 1e-5 * std::abs(z));
    EXPECT_NEAR(std::stod(row.substr(72, 12)), z.imag(), 1e-5 * std::abs(z));
    EXPECT_NEAR(netcx.pinput, std::stod(row.substr(108, 12)), 1e-9);
}

}  // namespace
}  // namespace qir42
