// A horizontal dipole over the GN2 ground: far above it the Sommerfeld ground agrees with
// the reflection-coefficient ground; close to it the two differ, and the result does not
// depend on the frequencies run before.
#include <gtest/gtest.h>

#include <cstdio>

#include "../solution/listing_capture.hpp"
#include "../solution/scratch_directory.hpp"
#include "../solution/wire_structure.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"

namespace qir42 {
namespace {

using qir42::testing::RunSettings;
using qir42::testing::Wire;

complex dipole(double height, int ground_type, double fmhz = 299.8) {
    const std::vector<Wire> wires = {{1, 11, -0.24, 0.0, height, 0.24, 0.0, height, 0.001}};
    RunSettings run;
    run.fmhz = fmhz;
    run.ground_type = ground_type;
    run.epsr = 13.0;
    run.sigma = 0.005;
    return qir42::testing::input_impedance(wires, run);
}

class Gn2Dipole : public ::testing::Test {
  protected:
    void SetUp() override {
        gndfil.base_name = "SOMD.QIR";
        gndfil.file_generation = 0;
        gndcom.nreg = 0;
    }
    qir42::testing::ScratchDirectory dir_;
    qir42::testing::ListingCapture listing_;
};

// Half a wavelength and more above the ground the image dominates and the reflection
// coefficients are accurate: the Sommerfeld ground must agree with them. At three
// wavelengths the image lies six wavelengths down, almost on the vertical through the
// segments, where the ground field comes from the asymptotic form near its axis.
TEST_F(Gn2Dipole, WellAboveTheGroundAgreesWithReflectionCoefficients) {
    for (double h : {3.0, 1.0, 0.5}) {
        const complex z0 = dipole(h, 0), z2 = dipole(h, 2);
        EXPECT_LT(std::abs(z2 - z0), 0.01 * std::abs(z0)) << h << " GN0 " << z0 << " GN2 " << z2;
    }
}

// Close to the ground the surface wave the reflection coefficients leave out matters.
TEST_F(Gn2Dipole, CloseToTheGroundDiffersFromReflectionCoefficients) {
    const complex z0 = dipole(0.1, 0), z2 = dipole(0.1, 2);
    EXPECT_GT(std::abs(z2 - z0), 0.05 * std::abs(z0));
}

TEST_F(Gn2Dipole, AFrequencyAloneEqualsTheSameFrequencyAfterAnother) {
    const complex alone = dipole(0.3, 2, 299.8);
    (void)dipole(0.3, 2, 250.0);
    const complex after = dipole(0.3, 2, 299.8);
    EXPECT_EQ(alone, after);
}

}  // namespace
}  // namespace qir42
