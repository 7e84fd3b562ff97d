// A monopole standing on ever more conductive GN2 grounds, through the qir42 executable:
// with loss in the ground its resistance stays above that over the perfect ground and
// falls towards it, and its reactance tends to the perfect ground's, as the conductivity
// grows. An ordinary ground's result is the one it always was.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "gn2_listing.hpp"

namespace qir42::testing {
namespace {

// A 5 m monopole of ten segments standing on the ground at 14 MHz, fed at its base.
std::string monopole_deck(const std::string& ground_card) {
    return "CM grounded monopole\nCE\nGW 1 10 0 0 0 0 0 5 0.01\nGE 1\n" + ground_card +
           "FR 0 1 0 0 14\nEX 0 1 1 0 1 0\nXQ\nEN\n";
}

// The two E12.5 fields of the impedance in the row of the fed segment.
std::string impedance_text(const std::string& listing) {
    const std::size_t heading = listing.find("- - - ANTENNA INPUT PARAMETERS - - -");
    if (heading == std::string::npos) return {};
    const std::size_t row = listing.find("\n     1     1 ", heading);
    if (row == std::string::npos) return {};
    return listing.substr(row + 1 + 60, 24);
}

std::complex<double> impedance(const std::string& listing) {
    const std::string text = impedance_text(listing);
    if (text.size() != 24) return {};
    return {std::stod(text.substr(0, 12)), std::stod(text.substr(12, 12))};
}

std::complex<double> monopole_impedance(const std::string& ground_card) {
    executable_dir dir;
    const run_output out = run(dir, monopole_deck(ground_card));
    EXPECT_EQ(out.status, 0) << ground_card;
    return impedance(out.listing);
}

TEST(Gn2ConductiveGround, MonopoleTendsToThePerfectGroundFromTheLossySide) {
    const std::complex<double> perfect = monopole_impedance("GN 1\n");
    ASSERT_NEAR(perfect.real(), 33.74, 0.01);
    struct Case {
        const char* sigma;
        double tolerance;  // |Z - Z(perfect)| allowed, ohms
    };
    // Sea water, then ever better conductors: the ground wavelength falls from 1/80 to
    // 1/80000 of the free-space one.
    double last_r = 1e30, last_x = 1e30;
    for (const Case c : {Case{"5", 3.0}, Case{"50", 1.0}, Case{"500", 0.5}, Case{"5E6", 0.01}}) {
        const std::complex<double> z = monopole_impedance("GN 2 0 0 0 13 " + std::string(c.sigma) + "\n");
        EXPECT_GT(z.real(), perfect.real()) << "sigma " << c.sigma;
        EXPECT_LT(std::abs(z - perfect), c.tolerance) << "sigma " << c.sigma << " Z " << z;
        const double dr = z.real() - perfect.real(), dx = std::abs(z.imag() - perfect.imag());
        EXPECT_LT(dr, last_r) << "sigma " << c.sigma;
        EXPECT_LT(dx, last_x) << "sigma " << c.sigma;
        last_r = dr;
        last_x = dx;
    }
}

// An ordinary ground never meets the conductive-ground path: its listing holds the
// impedance of the grids and, close to the image, the integral itself, digit for digit
// (the GN 3 tables and the in-process solver give 44.22 - j8.09 too).
TEST(Gn2ConductiveGround, OrdinaryGroundKeepsItsResult) {
    executable_dir dir;
    const run_output out = run(dir, monopole_deck("GN 2 0 0 0 13 0.005\n"));
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(impedance_text(out.listing), " 4.42260E+01-8.09797E+00");
}

}  // namespace
}  // namespace qir42::testing
