// Lines whose admittances are unbounded are refused by settlx before it divides by sin(beta l);
// the EX type 5 source's input row: its layout, its power, and an input impedance close
// to that of the applied-field source on the same segment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "listing_capture.hpp"
#include "loaded_structure.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/element_sources.hpp"
#include "qir42/solution/end_current.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/network_solution.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

using testing::RunSettings;

TEST(LineLengths, UnboundedAdmittancesAreRefused) {
    conset();
    gnd = {};
    gnd.omega = constn.twopi * 299.8e6;  // wavelength 1 m
    struct Case {
        int type;
        double length;
        bool refused;
    } cases[] = {
        {2, 0.0, true},                     // both ends on one segment, or coincident centres
        {2, 0.5, true},                     // half a wavelength: sin = 0, tan = 0
        {3, 1.0, true},                     // crossed, a whole wavelength
        {2, 0.25, false},                   // quarter wave: tan unbounded, its admittance term 0, sin 1
        {2, 0.3, false},  {1, 0.0, false},  // a two-port given by its admittances has no length
    };
    for (const Case& c : cases) {
        testing::ListingCapture listing;
        alloc_network_def(2);
        network_def.nonet = 1;
        network_def.netyp(1) = c.type;
        network_def.tllen(1) = c.length;
        network_def.tlzch(1) = 50.0;
        if (c.refused) {
            EXPECT_THROW(settlx(), stop_run) << c.length;
            const auto lines = listing.lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind(" SETTLX: ERROR - TRANSMISSION LINE", 0), 0u) << lines.back();
        } else {
            EXPECT_NO_THROW(settlx()) << c.length;
        }
    }
    network_def.nonet = 0;
}

TEST(ExTypeFive, InputRowAndImpedance) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    testing::build_structure({{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}}, false);
    testing::set_loads({});
    testing::set_sheaths({});
    testing::single_voltage_source(11);
    const complex z_applied = testing::solve_loaded(RunSettings{});
    source_mod.isortp(1) = 4;
    for (int i = 1; i <= cmarray.neqmat; ++i) crnt_mod.cur(i) = 0.0;
    sorvqd(11, 1.0, crnt_mod.cur);
    solgf(crnt_mod.cur.data());
    cabc(crnt_mod.cur);
    netcx.pinput = 0.0;
    ex5_input_rows(false);
    const auto lines = listing.lines();
    const std::string& row = lines.back();
    EXPECT_EQ(row.substr(0, 12), "     1 *  11") << row;
    const complex z(std::stod(row.substr(60, 12)), std::stod(row.substr(72, 12)));
    // A different gap model: the same dipole within 20 % (98.6 + j53.8 against 84.8 + j48.0 ohms).
    EXPECT_LT(std::abs(z - z_applied) / std::abs(z_applied), 0.2) << z << " " << z_applied;
    EXPECT_NEAR(netcx.pinput, std::stod(row.substr(108, 12)), 1e-5 * netcx.pinput);
    EXPECT_GT(netcx.pinput, 0.0);
}

}  // namespace
}  // namespace qir42
