// Networks on a factored structure: a current source gives the impedance a voltage
// source gives, a quarter-wave line transforms the far dipole's impedance onto the
// feed, a crossed line only turns the far current round, and the connection table.
#include "qir42/solution/network_solution.hpp"

#include <gtest/gtest.h>

#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/excitation.hpp"
#include "scratch_directory.hpp"
#include "wire_structure.hpp"

namespace qir42 {
namespace {

void sources(const std::vector<std::tuple<int, int, double>>& table) {
    alloc_source_dat(static_cast<int>(table.size()));
    source_mod.nsorc = static_cast<int>(table.size());
    source_mod.ncursorc = 0;
    int s = 0;
    for (auto [type, seg, value] : table) {
        ++s;
        source_mod.isortp(s) = type;
        source_mod.psor1(s) = seg;
        source_mod.psor2(s) = value;
        source_mod.psor3(s) = 0.0;
        if (type == 5) ++source_mod.ncursorc;
    }
    netcx.currentsvalid = 0;
}

void line(int type, int seg1, int seg2, double z0, double length) {
    alloc_network_def(1);
    network_def.nonet = 1;
    network_def.iseg1(1) = seg1;
    network_def.iseg2(1) = seg2;
    network_def.netyp(1) = type;
    network_def.tlzch(1) = z0;
    network_def.tllen(1) = length;
    network_def.tlyt1(1) = network_def.tlyt2(1) = 0.0;
    settlx();
    netcx.currentsvalid = 0;
}

complex run_excitation() {
    etmns(crnt_mod.cur);
    netwk(crnt_mod.cur);
    return netcx.zinput;
}

TEST(NetworkSolution, CurrentSourceGivesTheVoltageSourceImpedance) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    const complex z_voltage =
        testing::input_impedance({{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}}, testing::RunSettings{});
    sources({{5, 11, 1.0}});
    network_def.nonet = 0;
    const complex z_current = run_excitation();
    EXPECT_LT(std::abs(z_current - z_voltage), 1e-9 * std::abs(z_voltage)) << z_current << " " << z_voltage;
}

TEST(NetworkSolution, QuarterWaveLineTransformsTheFarDipole) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    // Two dipoles 50 wavelengths apart: their coupling is far below the tolerance.
    const std::vector<testing::Wire> pair = {{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001},
                                             {2, 21, 50.0, 0.0, -0.25, 50.0, 0.0, 0.25, 0.001}};
    const complex z_dipole = testing::input_impedance(pair, testing::RunSettings{});
    const double z0 = 50.0;
    sources({{1, 11, 1.0}});
    line(2, 11, 32, z0, 0.25);
    run_excitation();
    const auto lines = listing.lines();
    bool table = false;
    for (const auto& l : lines)
        if (l.find("- - - STRUCTURE EXCITATION DATA AT NETWORK CONNECTION POINTS - - -") != std::string::npos)
            table = true;
    EXPECT_TRUE(table);
    const complex y_in = 1.0 / netcx.zinput;
    const complex want = 1.0 / z_dipole + z_dipole / (z0 * z0);
    EXPECT_LT(std::abs(y_in - want), 1e-2 * std::abs(want)) << y_in << " " << want;
    const complex far = crnt_mod.cur(32);
    EXPECT_GT(std::abs(far), 1e-4);
    // A crossed line: only the sign of the transfer admittance differs, so the feed is
    // the same but for the weak coupling of the dipoles and the far current turns round.
    const complex y11 = network_def.yn11(1), y12 = network_def.yn12(1), y22 = network_def.yn22(1);
    line(3, 11, 32, z0, 0.25);
    EXPECT_EQ(network_def.yn11(1), y11);
    EXPECT_EQ(network_def.yn22(1), y22);
    EXPECT_EQ(network_def.yn12(1), -y12);
    run_excitation();
    EXPECT_LT(std::abs(1.0 / netcx.zinput - y_in), 1e-2 * std::abs(y_in));
    EXPECT_LT(std::abs(crnt_mod.cur(32) + far), 1e-2 * std::abs(far));
    network_def.nonet = 0;
}

TEST(NetworkSolution, CurrentSourceOnAVoltageSourceSegmentStops) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    const std::vector<testing::Wire> pair = {{1, 5, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001},
                                             {2, 5, 1.0, 0.0, -0.25, 1.0, 0.0, 0.25, 0.001}};
    testing::input_impedance(pair, testing::RunSettings{});
    sources({{1, 3, 1.0}, {5, 3, 1.0}});
    line(2, 3, 8, 50.0, 0.3);
    EXPECT_THROW(run_excitation(), stop_run);
    EXPECT_EQ(listing.lines().back(),
              " NETSOL: ERROR - Segment     3 has both a voltage source and a current source");
    network_def.nonet = 0;
}

}  // namespace
}  // namespace qir42
