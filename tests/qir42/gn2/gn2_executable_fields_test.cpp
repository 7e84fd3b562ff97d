// The fields of a solved structure over a finite ground through the qir42 executable:
// the ground wave of a vertical dipole (falling as 1/rho over a perfect ground, as
// 1/rho^2 far out over a finite one, and equal to the space wave high above the
// ground), the near magnetic field over GN2 against the reflection-coefficient ground,
// and the current-element source over GN2 against the voltage source by reciprocity.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "gn2_listing.hpp"

namespace qir42::testing {
namespace {

const std::string kHeading = "- - - RADIATED FIELDS NEAR GROUND - - -";

std::string vertical_dipole(const std::string& ground, const std::string& requests) {
    return "CM vertical dipole near the ground\nCE\nGW 1 11 0 0 0.1 0 0 0.6 0.001\nGE 1\n" + ground +
           "FR 0 1 0 0 299.8 0\nEX 0 1 6 0 1 0\n" + requests + "EN\n";
}

// A vertical dipole's field half a metre up at 100, 200 and 400 m (numerical distance
// about 25 and more over the finite ground): space wave alone over a perfect ground,
// the surface wave of the finite grounds beyond it.
TEST(Gn2ExecutableFields, GroundWaveFallsOffAsOneOverRhoOrRhoSquared) {
    struct Case {
        const char* ground;
        double power;
    };
    for (const Case c :
         {Case{"GN 1\n", 1.0}, Case{"GN 2 0 0 0 13 0.005\n", 2.0}, Case{"GN 0 0 0 0 13 0.005\n", 2.0}}) {
        executable_dir dir;
        const run_output r = run(dir, vertical_dipole(c.ground,
                                                      "RP 1 1 1 0 0.5 0 0 0 100\nRP 1 1 1 0 0.5 0 0 0 200\n"
                                                      "RP 1 1 1 0 0.5 0 0 0 400\n"));
        ASSERT_EQ(r.status, 0) << c.ground;
        const auto rows = located_rows(r.listing, kHeading);
        ASSERT_EQ(rows.size(), 3u) << c.ground;
        const double expected = std::pow(0.5, c.power);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(rows[i + 1].position[0], 2.0 * rows[i].position[0], 1e-9);
            const double ratio = std::abs(rows[i + 1].value[0]) / std::abs(rows[i].value[0]);
            EXPECT_NEAR(ratio, expected, 0.03 * expected) << c.ground << " from rho " << rows[i].position[0];
        }
    }
}

// Three hundred metres up and four hundred out (R = 500 m, theta 53.13 degrees) the field
// is the space wave: direct plus reflected, as the far-field pattern gives it at that
// range.
TEST(Gn2ExecutableFields, GroundWaveEqualsTheSpaceWaveHighAboveTheGround) {
    for (const char* ground : {"GN 2 0 0 0 13 0.005\n", "GN 0 0 0 0 13 0.005\n"}) {
        executable_dir dir;
        const run_output r = run(
            dir, vertical_dipole(ground, "RP 1 1 1 0 300 30 0 0 400\nRP 0 1 1 1000 53.130102 30 0 0 500\n"));
        ASSERT_EQ(r.status, 0) << ground;
        const auto rows = located_rows(r.listing, kHeading);
        ASSERT_EQ(rows.size(), 1u) << ground;
        const std::complex<double> space = pattern_e_theta(r.listing, 53.13, 30.0);
        ASSERT_GT(std::abs(space), 0.0) << ground;
        EXPECT_LT(std::abs(rows[0].value[0] - space), 0.005 * std::abs(space))
            << ground << rows[0].value[0] << " " << space;
        // The radial field is of order 1/(kR) of the transverse one.
        EXPECT_LT(std::abs(rows[0].value[2]), 0.01 * std::abs(space)) << ground;
    }
}

std::string horizontal_dipole(const std::string& ground, const std::string& source,
                              const std::string& requests, const std::string& height = "1.0") {
    return "CM horizontal dipole\nCE\nGW 1 21 -0.24 0 " + height + " 0.24 0 " + height + " 0.001\nGE 1\n" +
           ground + "FR 0 1 0 0 299.8 0\n" + source + requests + "EN\n";
}

double difference(const located_row& a, const located_row& b) {
    double d = 0, n = 0;
    for (int i = 0; i < 3; ++i) {
        d += std::norm(a.value[i] - b.value[i]);
        n += std::norm(b.value[i]);
    }
    return std::sqrt(d / n);
}

// A wavelength up the two grounds give the same currents within 0.1%; the magnetic field
// near the dipole, the curl of the Sommerfeld ground's electric field against the
// reflection-coefficient ground's magnetic field, agrees as closely.
TEST(Gn2ExecutableFields, NearMagneticFieldAgreesWithTheReflectionCoefficientGroundFarAboveIt) {
    const std::string source = "EX 0 1 11 0 1 0\n", points = "NH 0 1 1 3 0.05 0.1 0.8 0 0 0.2\n";
    executable_dir dir;
    const run_output gn2 = run(dir, horizontal_dipole("GN 2 0 0 0 13 0.005\n", source, points));
    const run_output gn0 = run(dir, horizontal_dipole("GN 0 0 0 0 13 0.005\n", source, points));
    ASSERT_EQ(gn2.status, 0);
    ASSERT_EQ(gn0.status, 0);
    const auto a = located_rows(gn2.listing, "- - - NEAR MAGNETIC FIELDS - - -");
    const auto b = located_rows(gn0.listing, "- - - NEAR MAGNETIC FIELDS - - -");
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(difference(a[i], b[i]), 0.01) << "z " << a[i].position[2];
}

// Just below and just above the interface (1 mm, where the step of the curl is a
// thousandth of the ground's or of the free-space wavelength): the tangential magnetic
// field is continuous, to within its own change over 2 mm of ground.
TEST(Gn2ExecutableFields, NearMagneticFieldIsContinuousAcrossTheInterface) {
    executable_dir dir;
    const run_output r = run(dir, horizontal_dipole("GN 2 0 0 0 13 0.005\n", "EX 0 1 11 0 1 0\n",
                                                    "NH 0 1 1 2 0.05 0.1 -0.001 0 0 0.002\n"));
    ASSERT_EQ(r.status, 0);
    const auto rows = located_rows(r.listing, "- - - NEAR MAGNETIC FIELDS - - -");
    ASSERT_EQ(rows.size(), 2u);
    const std::complex<double> below = rows[0].value[1], above = rows[1].value[1];
    ASSERT_GT(std::abs(above), 0.0);
    EXPECT_LT(std::abs(below - above), 0.05 * std::abs(above)) << below << " " << above;
}

// Reciprocity: the current that an element of unit moment at P drives through the
// shorted feed equals the field along the element that 1 V at the feed gives at P.
// Close to the ground, farther up, above and below the dipole, horizontal and vertical.
TEST(Gn2ExecutableFields, CurrentElementIsReciprocalToTheVoltageSource) {
    struct Case {
        const char* height;
        const char* point;  // x y z
        double alpha;       // elevation of the element, degrees
        int component;      // of E along the element
    };
    for (const Case c : {Case{"0.3", "0.3 0.2 0.15", 0.0, 0}, Case{"0.3", "0.3 0.2 0.45", 0.0, 0},
                         Case{"1.0", "0.3 0.2 0.85", 0.0, 0}, Case{"0.3", "0.3 0.2 0.15", 90.0, 2}}) {
        executable_dir dir;
        const std::string ground = "GN 2 0 0 0 13 0.005\n";
        const run_output field =
            run(dir, horizontal_dipole(ground, "EX 0 1 11 0 1 0\n",
                                       std::string("NE 0 1 1 1 ") + c.point + " 0 0 0\n", c.height));
        const run_output current = run(
            dir, horizontal_dipole(
                     ground, std::string("EX 4 0 0 0 ") + c.point + " " + std::to_string(c.alpha) + " 0 1\n",
                     "XQ\n", c.height));
        ASSERT_EQ(field.status, 0);
        ASSERT_EQ(current.status, 0);
        const auto rows = located_rows(field.listing, "- - - NEAR ELECTRIC FIELDS - - -");
        ASSERT_EQ(rows.size(), 1u);
        const std::complex<double> e = rows[0].value[c.component], i = segment_current(current.listing, 11);
        ASSERT_GT(std::abs(e), 0.0);
        EXPECT_LT(std::abs(i - e), 0.005 * std::abs(e))
            << c.height << " " << c.point << " " << c.alpha << ": I " << i << " E " << e;
    }
}

}  // namespace
}  // namespace qir42::testing
