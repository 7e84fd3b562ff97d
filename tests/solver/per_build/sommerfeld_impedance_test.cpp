// Input impedance of whole structures over the Sommerfeld ground, filled and solved: a
// horizontal dipole several wavelengths up agrees with the reflection-coefficient ground,
// very conductive ground gives the perfect ground's impedance, and the listing says which
// ground was used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "solve_fixture.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using testing::Structure;

std::string horizontal_dipole(real height, int segments) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "GW 1 %d 0 -0.25 %.6f 0 0.25 %.6f 0.001\nGE 0\n", segments,
                  static_cast<double>(height), static_cast<double>(height));
    return buf;
}

enum class GroundModel { reflection = 0, perfect = 1, sommerfeld = 2 };

// Fills and solves the structure at 299.7925 MHz over the ground; returns the impedance at
// the 1-based feed segment.
complex input_impedance(Structure& st, GroundModel model, real epsr, real sigma, int feed) {
    RunState& s = *st.state;
    s.settings.ground_kind = 2;
    s.settings.ground_type = static_cast<int>(model);
    s.settings.ground_epsr = epsr;
    s.settings.ground_sigma = sigma;
    s.settings.frequency_mhz = real(299.7925);
    s.settings.wavelength = 1;
    matrix_setup(s);
    structure_loading(s);
    antenna_environment(s);
    fill_and_factor(s);
    return real(1) / testing::solve_delta_gap(st, {feed}).centre_current[feed - 1];
}

TEST(SommerfeldImpedance, HighHorizontalDipoleAgreesWithReflectionCoefficients) {
    for (const real height : {real(2.0), real(3.5)}) {
        Structure sommerfeld(horizontal_dipole(height, 11));
        Structure reflection(horizontal_dipole(height, 11));
        const complex zs = input_impedance(sommerfeld, GroundModel::sommerfeld, 13, 0.005, 6);
        const complex zr = input_impedance(reflection, GroundModel::reflection, 13, 0.005, 6);
        EXPECT_LT(cabs(zs - zr), real(0.01) * cabs(zr)) << "height " << double(height);
        EXPECT_NE(sommerfeld.text().find("FINITE GROUND - SOMMERFELD SOLUTION"), std::string::npos);
    }
}

TEST(SommerfeldImpedance, VeryConductiveGroundApproachesThePerfectGround) {
    // Low over the ground, where the ground's near field matters most.
    for (const real height : {real(0.05), real(0.2)}) {
        Structure sommerfeld(horizontal_dipole(height, 11));
        Structure perfect(horizontal_dipole(height, 11));
        const complex zs = input_impedance(sommerfeld, GroundModel::sommerfeld, 10, 1e5, 6);
        const complex zp = input_impedance(perfect, GroundModel::perfect, 10, 1e5, 6);
        EXPECT_LT(cabs(zs - zp), real(0.01) * cabs(zp)) << "height " << double(height);
    }
}

TEST(SommerfeldImpedance, LossyGroundLowDownDiffersFromThePerfectGround) {
    // A sanity check that the finite ground is not silently treated as a perfect one.
    Structure sommerfeld(horizontal_dipole(0.1, 11));
    Structure perfect(horizontal_dipole(0.1, 11));
    const complex zs = input_impedance(sommerfeld, GroundModel::sommerfeld, 13, 0.005, 6);
    const complex zp = input_impedance(perfect, GroundModel::perfect, 13, 0.005, 6);
    EXPECT_GT(zs.real(), zp.real() + 10);  // the lossy ground adds loss resistance
    // The correction integrals converge within the subintervals the structure allows.
    EXPECT_EQ(sommerfeld.text().find("ROM2 -- STEP SIZE LIMITED"), std::string::npos);
}

TEST(SommerfeldImpedance, GridsThatDoNotConvergeEndTheRunWithStatusMinus6) {
    // A wildly negative permittivity: the tails of the contour integrals never settle. The
    // run ends with -6 and its message; the process goes on.
    Structure st(horizontal_dipole(0.1, 5));
    RunState& s = *st.state;
    s.settings.ground_kind = 2;
    s.settings.ground_type = 2;
    s.settings.ground_epsr = real(-1e300);
    s.settings.ground_sigma = 0;
    s.settings.frequency_mhz = real(299.7925);
    s.settings.wavelength = 1;
    matrix_setup(s);
    structure_loading(s);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(testing::stop_status([&] { antenna_environment(s); }), -6);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "qir2c: No convergence in gshank() - aborting\n");
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
