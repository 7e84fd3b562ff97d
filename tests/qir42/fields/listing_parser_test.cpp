// The blocks that the results viewer reads at fixed columns, written by qir42's own
// routines and read back by the application's external-listing parser: the loading
// table (types and tags), the radiation pattern rows and the average gain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/fields/radiation_pattern.hpp"
#include "qir42/solution/loads.hpp"
#include "results/qir4_context.hpp"
#include "tests/qir42/solution/listing_capture.hpp"
#include "tests/qir42/solution/loaded_structure.hpp"
#include "tests/qir42/solution/scratch_directory.hpp"
#include "tests/qir42/solution/wire_structure.hpp"

namespace qir42 {
namespace {

TEST(ListingParser, ReadsTheLoadingTablePatternAndAverageGain) {
    testing::ScratchDirectory dir;
    std::string text;
    {
        testing::ListingCapture listing;
        const std::vector<testing::Wire> dipole = {{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}};
        testing::build_structure(dipole, false);
        testing::single_voltage_source(11);
        testing::set_sheaths({});
        testing::set_loads(
            {{0, 1, 11, 11, 5.0, 1e-9, 0.0}, {5, 0, 1, 21, 5.8e7, 0.0, 0.0}, {4, 1, 0, 0, 1.0, 2.0, 0.0}});
        // (A row for all segments reads "  ALL" in its tag field, which the parser passes over.)
        testing::solve_loaded(testing::RunSettings{});
        rpdat = {};
        rpdat.theta_first = 0.0, rpdat.theta_step = 10.0, rpdat.theta_count = 19;
        rpdat.phi_first = 0.0, rpdat.phi_step = 30.0, rpdat.phi_count = 13;
        rpdat.average_mode = 1;
        gnd.pattern_mode = 0;
        rdpat(netcx.pinput, 0.0, 0.0);
        zload_sheath.nload = 0;
        text = units().memory_text(unit_numbers::listing);
    }
    const std::string path = (dir.path() / "listing.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    const auto c = kalvor::QIR4Context::create("dipole", "", path, "dipole.kq", {}, {},
                                               kalvor::OutputContext::kExternalEngine);
    ASSERT_EQ(c->loads().size(), 3u);
    EXPECT_EQ(c->loads()[0].info()->type, kalvor::kLoadSeries);
    EXPECT_EQ(c->loads()[1].info()->type, kalvor::kLoadWireConductivity);
    EXPECT_EQ(c->loads()[2].info()->type, kalvor::kLoadFixedImpedance);
    EXPECT_EQ(c->loads()[2].tag(), 1);
    // The values as printed: the average gain (the loads take their share) and the
    // largest total gain of the point lines (columns 37-44).
    double average = 0.0, largest = -1e9;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        const auto at = l.find("AVERAGE POWER GAIN=");
        if (at != std::string::npos) average = std::stod(l.substr(at + 19, 12));
        if (l.size() > 100 && l.find("LINEAR") != std::string::npos)
            largest = std::max(largest, std::stod(l.substr(36, 8)));
    }
    EXPECT_GT(average, 0.5);
    EXPECT_LT(average, 1.0);
    EXPECT_NEAR(c->averageGain(), average, 1e-9);
    ASSERT_FALSE(c->radiationPatterns().empty());
    EXPECT_EQ(c->radiationPatterns()[0]->count(), 19u * 13u);
    EXPECT_NEAR(c->radiationPatterns()[0]->maxDBt(), largest, 1e-4);
}

}  // namespace
}  // namespace qir42
