// Radiation patterns over grounds and with the gain options: the directive gain exceeds
// the power gain by the structure's loss ratio; a lossy ground gives no levels below
// the horizon and a range line for the lower medium; the far-field ground parameters
// block names each second-medium kind; the ground wave over a perfect ground is the far
// field with its range factor, and over a finite ground it stops with its line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "field_fixture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/fields/far_field.hpp"
#include "qir42/fields/radiation_pattern.hpp"
#include "tests/qir42/solution/listing_capture.hpp"

namespace qir42 {
namespace {

const complex kJ(0.0, 1.0);

void request(double t0, double dt, int nt) {
    rpdat = {};
    rpdat.theta_first = t0, rpdat.theta_step = dt, rpdat.theta_count = nt;
    rpdat.phi_count = 1;
    gnd.pattern_mode = 0;
}

void one_source() {
    alloc_source_dat(1);
    source_mod.nsorc = 1;
    source_mod.isortp(1) = 1;
}

std::vector<std::string> point_lines(const testing::ListingCapture& l) {
    std::vector<std::string> out;
    for (const std::string& s : l.lines())
        if (s.size() > 100 && (s.find("LINEAR") != std::string::npos || s.find("      ") == 64))
            out.push_back(s);
    return out;
}

bool has_line(const testing::ListingCapture& l, const std::string& text) {
    for (const std::string& s : l.lines())
        if (s.find(text) != std::string::npos) return true;
    return false;
}

TEST(PatternGround, DirectiveGainAddsTheLossRatio) {
    testing::ListingCapture listing;
    testing::set_environment(299.8);
    testing::place_segments({{0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.01, 1e-4, 1.0}});
    one_source();
    request(90.0, 0.0, 1);
    rdpat(2.0, 0.0, 0.0);
    ASSERT_EQ(point_lines(listing).size(), 1u);
    const double power = std::stod(point_lines(listing)[0].substr(36, 8));
    testing::ListingCapture directive;  // the listing afresh
    request(90.0, 0.0, 1);
    rpdat.directive_flag = 1;
    rdpat(2.0, 0.3, 0.2);  // radiated 1.5 of 2 W
    ASSERT_EQ(point_lines(directive).size(), 1u);
    const double dir = std::stod(point_lines(directive)[0].substr(36, 8));
    EXPECT_NEAR(dir - power, 10.0 * std::log10(2.0 / 1.5), 0.011);
    EXPECT_TRUE(has_line(directive, "- DIRECTIVE GAINS -"));
}

TEST(PatternGround, LossyGroundHasNoLevelsBelowTheHorizon) {
    testing::ListingCapture listing;
    testing::set_environment(299.8, 0, 10.0, 0.01);
    testing::place_segments({{0.0, 0.0, 0.3, 0.0, 0.0, 1.0, 0.01, 1e-4, 1.0}});
    one_source();
    request(60.0, 60.0, 2);  // 60 and 120 degrees
    rpdat.pattern_range = 100.0;
    rdpat(1.0, 0.0, 0.0);
    EXPECT_TRUE(has_line(listing, "LOWER MEDIUM - EXP(-JKR)/R="));
    const auto lines = point_lines(listing);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].substr(36, 8), " -999.99");
    EXPECT_EQ(lines[1].substr(20, 24), " -999.99 -999.99 -999.99") << lines[1];
}

TEST(PatternGround, GroundParametersNameEverySecondMedium) {
    struct Case {
        int option;
        const char* word;
    } cases[] = {{1, "LINEAR CLIFF"}, {2, "CIRCLE CLIFF"}, {3, " PLANE CLIFF"}};
    for (const Case& c : cases) {
        testing::ListingCapture listing;
        testing::set_environment(10.0, 0, 10.0, 0.01);
        gnd.second_option = c.option;
        gnd.second_edge = 20.0, gnd.second_depth = 2.0, gnd.second_epsr = 4.0, gnd.second_sigma = 0.001;
        testing::place_segments({{0.0, 0.0, 3.0, 0.0, 0.0, 1.0, 1.0, 1e-3, 1.0}});
        one_source();
        request(45.0, 0.0, 1);
        rdpat(1.0, 0.0, 0.0);
        EXPECT_TRUE(has_line(listing, "- - - FAR FIELD GROUND PARAMETERS - - -"));
        EXPECT_TRUE(has_line(listing, std::string(40, ' ') + c.word)) << c.word;
        EXPECT_TRUE(has_line(listing, "EDGE DISTANCE=    20.00 METERS"));
    }
    testing::ListingCapture screen;
    testing::set_environment(10.0, 0, 10.0, 0.01);
    gnd.radial_count = 60, gnd.radial_length = 15.0, gnd.radial_radius = 0.001;
    one_source();
    request(45.0, 0.0, 1);
    rdpat(1.0, 0.0, 0.0);
    EXPECT_TRUE(has_line(screen, "RADIAL WIRE GROUND SCREEN"));
    EXPECT_TRUE(has_line(screen, "   60 WIRES"));
    EXPECT_FALSE(has_line(screen, "CLIFF"));
}

TEST(PatternGround, GroundWaveOverAPerfectGroundIsTheFarFieldAtItsRange) {
    testing::ListingCapture listing;
    testing::set_environment(299.8, 1);
    testing::place_segments({{0.0, 0.0, 0.1, 0.0, 0.0, 1.0, 0.01, 1e-4, 1.0}});
    one_source();
    request(10.0, 0.0, 1);  // z = 10 m
    gnd.pattern_mode = 1;
    rpdat.pattern_range = 50.0;
    rdpat(1.0, 0.0, 0.0);
    EXPECT_TRUE(has_line(listing, " - - - RADIATED FIELDS NEAR GROUND - - -"));
    complex eth, eph;
    ffld(FarFieldSources(), std::atan(50.0 / 10.0), 0.0, eth, eph);
    const double r = std::sqrt(2600.0);
    const double mag = std::abs(eth * std::exp(-kJ * gnd.k_upper * r) / r);
    const auto lines = listing.lines();
    std::string row;
    for (const std::string& l : lines)
        if (!l.empty()) row = l;
    EXPECT_NEAR(std::stod(row.substr(36, 11)), mag, 1e-4 * mag) << row;
    // Over a finite ground the ground wave comes from the Sommerfeld element fields, with
    // a radial component (the fall-off and the join with the space wave are checked
    // through the executable in tests/qir42/gn2).
    testing::ListingCapture finite;
    testing::set_environment(299.8, 0, 10.0, 0.01);
    request(10.0, 0.0, 1);
    gnd.pattern_mode = 1;
    rpdat.pattern_range = 50.0;
    EXPECT_NO_THROW(rdpat(1.0, 0.0, 0.0));
    std::string finite_row;
    for (const std::string& l : finite.lines())
        if (!l.empty()) finite_row = l;
    ASSERT_GE(finite_row.size(), 90u) << finite_row;
    EXPECT_GT(std::stod(finite_row.substr(36, 11)), 0.0) << finite_row;
    EXPECT_GT(std::stod(finite_row.substr(finite_row.size() - 20, 11)), 0.0) << finite_row;
}

}  // namespace
}  // namespace qir42
