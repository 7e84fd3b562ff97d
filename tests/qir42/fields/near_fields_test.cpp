// Near fields of a solved half-wave dipole: at 100 wavelengths E equals the far field
// with its range factor and H is r x E / eta; the Poynting flux through a sphere of two
// wavelengths is the input power; the line's unit vectors, trapezoidal integral and
// cumulative sum; the printed grid; and a grid whose points cross the ground, which
// ends the run at the first point across it with every earlier point's line written.
#include "qir42/fields/near_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "qir42/control/neighbours.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/fields/far_field.hpp"
#include "tests/qir42/run_loop/deck_harness.hpp"
#include "tests/qir42/solution/listing_capture.hpp"
#include "tests/qir42/solution/scratch_directory.hpp"
#include "tests/qir42/solution/wire_structure.hpp"

namespace qir42 {
namespace {

const complex kJ(0.0, 1.0);

class SolvedDipole : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::input_impedance({{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}}, testing::RunSettings{});
    }
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
};

TEST_F(SolvedDipole, FieldAtAHundredWavelengthsIsTheFarField) {
    const double r = 100.0, th = 1.0, ph = 0.6;  // wavelength 1 m
    const double u[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
    complex e[3], h[3];
    nefld(r * u[0], r * u[1], r * u[2], e[0], e[1], e[2]);
    nhfld(r * u[0], r * u[1], r * u[2], h[0], h[1], h[2]);
    complex eth, eph;
    ffld(FarFieldSources(), th, ph, eth, eph);
    const complex f = std::exp(-kJ * gnd.k_upper * r) / r;
    const double t[3] = {std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
    const double p[3] = {-std::sin(ph), std::cos(ph), 0.0};
    const complex near_th = e[0] * t[0] + e[1] * t[1] + e[2] * t[2];
    EXPECT_LT(std::abs(near_th - eth * f) / std::abs(eth * f), 0.01);
    EXPECT_LT(std::abs(e[0] * p[0] + e[1] * p[1]), 1e-3 * std::abs(eth * f));
    // H(phi) = E(theta) / eta in the far zone.
    const complex h_ph = h[0] * p[0] + h[1] * p[1];
    EXPECT_LT(std::abs(h_ph * gnd.eta_upper - near_th) / std::abs(near_th), 0.01);
}

TEST_F(SolvedDipole, PoyntingFluxThroughASphereIsTheInputPower) {
    const double r = 2.0, step = 5.0 * M_PI / 180.0;
    double power = 0.0;
    for (int i = 0; i < 36; ++i) {
        const double th = (i + 0.5) * step;
        for (int j = 0; j < 72; ++j) {
            const double ph = (j + 0.5) * step;
            const double u[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
            complex e[3], h[3];
            nefld(r * u[0], r * u[1], r * u[2], e[0], e[1], e[2]);
            nhfld(r * u[0], r * u[1], r * u[2], h[0], h[1], h[2]);
            const complex s[3] = {e[1] * std::conj(h[2]) - e[2] * std::conj(h[1]),
                                  e[2] * std::conj(h[0]) - e[0] * std::conj(h[2]),
                                  e[0] * std::conj(h[1]) - e[1] * std::conj(h[0])};
            const double radial = 0.5 * (s[0] * u[0] + s[1] * u[1] + s[2] * u[2]).real();
            power += radial * r * r * std::sin(th) * step * step;
        }
    }
    EXPECT_NEAR(power, netcx.pinput, 0.01 * netcx.pinput);
}

TEST(NearFieldLine, UnitVectorsOfEachDirection) {
    struct Case {
        double s[3], a[3], t1[3], t2[3];
    } cases[] = {
        {{0, 0, -2}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},  // vertical, downwards
        {{0, 0, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},     // vertical, upwards
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // no length
        {{2, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // along x
        {{0, 3, 4}, {0, 0.6, 0.8}, {-1, 0, 0}, {0, -0.8, 0.6}},
    };
    for (const Case& c : cases) {
        double a[3], t1[3], t2[3];
        line_unit_vectors(c.s, a, t1, t2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[k], c.a[k], 1e-12);
            EXPECT_NEAR(t1[k], c.t1[k], 1e-12);
            EXPECT_NEAR(t2[k], c.t2[k], 1e-12);
        }
    }
}

std::string value_line(const testing::ListingCapture& l, const std::string& key) {
    for (const std::string& s : l.lines())
        if (s.rfind(key, 0) == 0) return s.substr(key.size());
    return {};
}

TEST_F(SolvedDipole, LineIntegralIsTheTrapezoidalSumAndAccumulates) {
    nfdat = {};
    nfdat.near_kind = 2;
    nfdat.near_field = 0;
    nfdat.near_count[0] = 3;
    const double q[6] = {0.1, 0.0, -0.2, 0.1, 0.0, 0.2};  // parallel to the dipole, 10 cm off
    for (int k = 0; k < 6; ++k) nfdat.near_params[k] = q[k];
    nfline();
    complex e[3][3];
    for (int i = 0; i < 3; ++i) nefld(0.1, 0.0, -0.2 + 0.2 * i, e[i][0], e[i][1], e[i][2]);
    const complex expected = 0.2 * (0.5 * e[0][2] + e[1][2] + 0.5 * e[2][2]);
    EXPECT_LT(std::abs(nfdat.line_sum_e - expected), 1e-12 * std::abs(expected));
    EXPECT_EQ(nfdat.line_sum_h, complex(0.0));
    // A second line continues the sum; a one-point line adds nothing.
    nfline();
    EXPECT_LT(std::abs(nfdat.line_sum_e - 2.0 * expected), 1e-12 * std::abs(expected));
    testing::ListingCapture one;
    nfdat.near_count[0] = 1;
    nfline();
    EXPECT_EQ(value_line(one, " Line integral of E       = "), " 0.00000E+00 0.00000E+00 Volts");
    EXPECT_LT(std::abs(nfdat.line_sum_e - 2.0 * expected), 1e-12 * std::abs(expected));
    int points = 0;
    for (const std::string& s : one.lines())
        if (s.size() == 108 && s[10] == 'E') ++points;  // 2X, 3E12.4, 1X, 3(3X, E11.4, 2X, F7.2)
    EXPECT_EQ(points, 1);
    // One point: the step is the whole line, so the axis is still the line's.
    EXPECT_EQ(value_line(one, " Axial       = "), "  0.00000  0.00000  1.00000");
}

TEST_F(SolvedDipole, GridPrintsEveryPointInOrder) {
    testing::ListingCapture grid;
    nfdat = {};
    nfdat.near_kind = 1;  // spherical: r 1 m, theta 90, phi 0 and 90
    nfdat.near_field = 1;
    nfdat.near_count[0] = 1, nfdat.near_count[1] = 1, nfdat.near_count[2] = 2;
    const double q[6] = {1.0, 90.0, 0.0, 0.0, 0.0, 90.0};
    for (int k = 0; k < 6; ++k) nfdat.near_params[k] = q[k];
    nfpat();
    const auto lines = grid.lines();
    ASSERT_GE(lines.size(), 2u);
    const std::string& a = lines[lines.size() - 2];
    const std::string& b = lines[lines.size() - 1];
    EXPECT_EQ(a.substr(0, 26), "    1.0000E+00  0.0000E+00") << a;
    EXPECT_LT(std::abs(std::stod(a.substr(26, 12))), 1e-12) << a;
    EXPECT_EQ(std::stod(b.substr(14, 12)), 1.0) << b;
    bool heading = false;
    for (const std::string& s : lines)
        heading |= s.find("- - - NEAR MAGNETIC FIELDS - - -") != std::string::npos;
    EXPECT_TRUE(heading);
}

TEST(NearFieldStop, PointsBeforeTheFirstAcrossTheGroundArePrintedBeforeItsError) {
    // Two heights above the ground of nine points each, then the first point below it.
    const std::string deck =
        "CM x\nCE\nGW 1 11 0 0 0.1 0 0 0.6 0.001\nGE 1\nGN 0 0 0 0 13 0.005\nFR 0 1 0 0 299.8 0\n"
        "EX 0 1 6 0 1 0\nNE 0 3 3 3 -0.2 -0.2 0.5 0.2 0.2 -0.3\nEN\n";
    const testing::deck_result r = testing::run_deck_text(deck, real_neighbours());
    std::istringstream in(r.listing);
    int points = 0;
    bool error = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" EFLD: ERROR - MUST USE SOMMERFELD FOR INTERACTION") == 0) {
            error = true;
            break;
        }
        // A point line: "  " and x, y, z in 12 columns each.
        const std::string z = line.size() > 38 ? line.substr(26, 12) : "";
        points += z == "  5.0000E-01" || z == "  2.0000E-01";
    }
    EXPECT_TRUE(error);
    EXPECT_EQ(points, 18);
}

}  // namespace
}  // namespace qir42
