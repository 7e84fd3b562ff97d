// Radiation patterns of solved antennas and of hand-set currents: the half-wave
// dipole's full-sphere average gain is 1 and the monopole over a perfect ground averages
// 2 over the hemisphere, 3 dB above the dipole at the horizon; the polarisation cases;
// the normalized table's columns; and the guards on requests that have no answer.
#include "qir42/fields/radiation_pattern.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "field_fixture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "tests/qir42/solution/listing_capture.hpp"
#include "tests/qir42/solution/scratch_directory.hpp"
#include "tests/qir42/solution/wire_structure.hpp"

namespace qir42 {
namespace {

using testing::RunSettings;
using testing::Wire;

void request(double t0, double dt, int nt, double p0, double dp, int np, int average = 0, int norm = 0) {
    rpdat = {};
    rpdat.theta_first = t0, rpdat.theta_step = dt, rpdat.theta_count = nt;
    rpdat.phi_first = p0, rpdat.phi_step = dp, rpdat.phi_count = np;
    rpdat.average_mode = average, rpdat.norm_mode = norm;
    gnd.pattern_mode = 0;
}

// The number after `key` on the first listing line that holds it (NaN when none does).
double value_after(const testing::ListingCapture& listing, const std::string& key) {
    for (const std::string& l : listing.lines()) {
        const auto at = l.find(key);
        if (at != std::string::npos) return std::stod(l.substr(at + key.size()));
    }
    return std::nan("");
}

bool has_line(const testing::ListingCapture& listing, const std::string& text) {
    for (const std::string& l : listing.lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The total gain (columns 37-44) of the last point line.
double total_gain(const testing::ListingCapture& listing) {
    double v = std::nan("");
    for (const std::string& l : listing.lines())
        if (l.size() > 60 && (l.find("LINEAR") != std::string::npos || l.find("RIGHT") != std::string::npos ||
                              l.find("LEFT") != std::string::npos))
            v = std::stod(l.substr(36, 8));
    return v;
}

TEST(RadiationPattern, HalfWaveDipoleAveragesUnitGainOverTheSphere) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    testing::input_impedance({{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}}, RunSettings{});
    request(0.0, 2.0, 91, 0.0, 10.0, 37, 2);
    rdpat(netcx.pinput, 0.0, 0.0);
    EXPECT_NEAR(value_after(listing, "AVERAGE POWER GAIN="), 1.0, 0.01);
    EXPECT_NEAR(value_after(listing, "USED IN AVERAGING=("), 4.0, 1e-4);
    EXPECT_NEAR(value_after(listing, "4*PI STERADIANS ="), netcx.pinput, 0.01 * netcx.pinput);
}

TEST(RadiationPattern, MonopoleOverPerfectGroundDoublesTheDipole) {
    testing::ScratchDirectory dir;
    testing::ListingCapture dipole_listing;
    testing::input_impedance({{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}}, RunSettings{});
    request(90.0, 0.0, 1, 0.0, 0.0, 1);
    rdpat(netcx.pinput, 0.0, 0.0);
    const double dipole_db = total_gain(dipole_listing);

    testing::ListingCapture listing;
    RunSettings ground;
    ground.ground_type = 1;
    ground.feed_segment = 1;
    testing::input_impedance({{1, 10, 0.0, 0.0, 0.0, 0.0, 0.0, 0.25, 0.001}}, ground);
    request(0.0, 2.0, 46, 0.0, 10.0, 37, 2);
    rdpat(netcx.pinput, 0.0, 0.0);
    EXPECT_NEAR(value_after(listing, "AVERAGE POWER GAIN="), 2.0, 0.02);
    EXPECT_NEAR(value_after(listing, "USED IN AVERAGING=("), 2.0, 1e-4);
    testing::ListingCapture horizon;
    request(90.0, 0.0, 1, 0.0, 0.0, 1);
    rdpat(netcx.pinput, 0.0, 0.0);
    EXPECT_NEAR(total_gain(horizon) - dipole_db, 3.01, 0.1);
}

TEST(RadiationPattern, PolarisationOfTheEllipseCases) {
    testing::set_environment(299.8);
    struct Case {
        double et, pt, ep, pp;
        const char* sense;
        double axial, tilt;  // tilt < 0: any (a circle has none)
    } cases[] = {
        {1.0, 0.0, 0.0, 0.0, "LINEAR", 0.0, 0.0},        // pure E(theta)
        {0.0, 0.0, 1.0, 30.0, "LINEAR", 0.0, 90.0},      // pure E(phi)
        {1.0, 0.0, 1.0, 90.0, "LEFT  ", 1.0, -1.0},      // E(phi) 90 degrees ahead
        {1.0, 0.0, 1.0, -90.0, "RIGHT ", 1.0, -1.0},     // 90 degrees behind
        {1.0, 10.0, 1.0, 10.0, "LINEAR", 0.0, 45.0},     // in phase: tilted line
        {1.0, 170.0, 1.0, -100.0, "LEFT  ", 1.0, -1.0},  // 90 ahead across the 180 cut
    };
    for (const Case& c : cases) {
        const Polarisation p = polarisation(c.et, c.pt, c.ep, c.pp);
        EXPECT_STREQ(p.sense, c.sense) << c.pp;
        EXPECT_NEAR(p.axial_ratio, c.axial, 1e-6) << c.pp;
        if (c.tilt >= 0.0) {
            EXPECT_NEAR(std::abs(p.tilt_deg), c.tilt, 1e-6) << c.pp;
        }
    }
    const Polarisation none = polarisation(0.0, 0.0, 0.0, 0.0);
    EXPECT_TRUE(none.no_field);
    EXPECT_STREQ(none.sense, "      ");
}

class PatternListing : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::set_environment(299.8);
        testing::place_segments({{0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.01, 1e-4, 1.0}});
        alloc_source_dat(1);
        source_mod.nsorc = 1;
        source_mod.isortp(1) = 1;
    }
    testing::ListingCapture listing;
};

TEST_F(PatternListing, NormalizedTableSplitsValuesIntoThreeColumns) {
    struct Case {
        int count;
        int per_row[3];  // values on rows 1 .. 3
    } cases[] = {{7, {3, 3, 1}}, {8, {3, 3, 2}}, {1, {1, 0, 0}}, {2, {2, 0, 0}}, {4, {3, 1, 0}}};
    for (const Case& c : cases) {
        testing::ListingCapture l;
        request(10.0, 10.0, c.count, 0.0, 0.0, 1, 0, 5);
        rdpat(1.0, 0.0, 0.0);
        const auto lines = l.lines();
        // The rows follow the table's last heading line.
        std::size_t at = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("   DEGREES  DEGREES", 0) == 0) at = i;
        ASSERT_LT(at, lines.size());
        for (int r = 0; r < 3; ++r) {
            const std::size_t li = at + 1 + r;
            const int values = li < lines.size() ? static_cast<int>((lines[li].size() + 6) / 35) : 0;
            EXPECT_EQ(values, c.per_row[r])
                << c.count << " row " << r + 1 << ": " << (li < lines.size() ? lines[li] : "");
        }
    }
    // 7 values: column 1 holds theta 10, 20, 30; column 2 40, 50; column 3 60, 70.
    testing::ListingCapture l;
    request(10.0, 10.0, 7, 0.0, 0.0, 1, 0, 5);
    rdpat(1.0, 0.0, 0.0);
    const auto lines = l.lines();
    const std::string& row1 = lines[lines.size() - 3];
    const std::string& row3 = lines[lines.size() - 1];
    EXPECT_EQ(std::stod(row1.substr(0, 10)), 10.0);
    EXPECT_EQ(std::stod(row1.substr(35, 10)), 40.0);
    EXPECT_EQ(std::stod(row1.substr(70, 10)), 60.0);
    EXPECT_EQ(std::stod(row3.substr(0, 10)), 30.0);
    EXPECT_EQ(row3.size(), 29u) << row3;  // only column 1 on row 3
}

TEST_F(PatternListing, RequestsWithoutAnAnswerPrintNothingForIt) {
    // A mode beyond the five gains: no normalized table.
    request(0.0, 10.0, 3, 0.0, 0.0, 1, 0, 6);
    rdpat(1.0, 0.0, 0.0);
    EXPECT_FALSE(has_line(listing, "NORMALIZED GAIN"));
    // A solid angle of 0 (one phi value of a sweep forced through): no average lines.
    request(0.0, 10.0, 3, 0.0, 0.0, 1, 1, 0);
    rdpat(1.0, 0.0, 0.0);
    EXPECT_FALSE(has_line(listing, "AVERAGE POWER GAIN"));
    // A directive gain without radiated power: every level -999.99, no NaN.
    testing::ListingCapture l;
    request(90.0, 0.0, 1, 0.0, 0.0, 1);
    rpdat.directive_flag = 1;
    rdpat(1.0, 0.5, 0.5);
    EXPECT_TRUE(has_line(l, "DIRECTIVE GAINS"));
    EXPECT_TRUE(has_line(l, "-999.99 -999.99 -999.99"));
    EXPECT_FALSE(has_line(l, "NaN"));
}

TEST_F(PatternListing, DirectionWithoutFieldPrintsNoLevels) {
    request(0.0, 0.0, 1, 0.0, 0.0, 1);  // along the axis of a z-directed element
    rdpat(1.0, 0.0, 0.0);
    const auto lines = listing.lines();
    const std::string& row = lines[lines.size() - 3];
    EXPECT_EQ(row.substr(0, 72), "    0.00     0.00    -999.99 -999.99 -999.99    0.00000     0.00        ")
        << row;
}

TEST_F(PatternListing, BufferThatCannotBeHadStopsWithItsLine) {
    request(0.0, 1.0, 100000, 0.0, 1.0, 100000, 0, 1);  // 1e10 values: 80 GB
    const std::size_t old = allocation_ceiling();
    allocation_ceiling() = std::size_t(1) << 30;
    EXPECT_THROW(rdpat(1.0, 0.0, 0.0), stop_run);
    allocation_ceiling() = old;
    EXPECT_TRUE(has_line(listing, " RDPAT: Error allocating GAIN"));
}

TEST_F(PatternListing, RangeAndCrossSectionTitles) {
    request(90.0, 0.0, 1, 0.0, 0.0, 1);
    rpdat.pattern_range = 1000.0;
    rdpat(1.0, 0.0, 0.0);
    EXPECT_NEAR(value_after(listing, "RANGE="), 1000.0, 1e-9);
    EXPECT_NEAR(value_after(listing, "EXP(-JKR)/R="), 1e-3, 1e-12);
    EXPECT_TRUE(has_line(listing, "VOLTS/M"));
    testing::ListingCapture l;
    source_mod.isortp(1) = 2;
    source_mod.psor4(1) = 1.0;
    source_mod.psor5(1) = 0.0;
    request(90.0, 0.0, 1, 0.0, 0.0, 1);
    rdpat(1.0, 0.0, 0.0);
    EXPECT_TRUE(has_line(l, "  - CROSS SECTION -"));
}

}  // namespace
}  // namespace qir42
