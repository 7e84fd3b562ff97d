// A vertical monopole whose base touches a lossy ground (eps_r 13, 5 mS/m) and the same
// wire lifted 1 mm, through the qir42 executable: GN 3 agrees with GN 2 on both, so the
// grounded end, whose current runs on into its image, is handled alike by both models.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <string>

#include "../run_loop/executable_run.hpp"

namespace qir42::testing {
namespace {

// A 5 m wire from height z0 at 14 MHz (about 0.23 wavelength), fed at its lowest segment.
std::string monopole(double z0, int gn) {
    char gw[80];
    std::snprintf(gw, sizeof gw, "GW 1 10 0 0 %.3f 0 0 5 0.01\n", z0);
    return "CM monopole over a lossy ground\nCE\n" + std::string(gw) + "GE 1\nGN " + std::to_string(gn) +
           " 0 0 0 13 0.005\nFR 0 1 0 0 14\nEX 0 1 1 0 1 0\nXQ\nEN\n";
}

// The input impedance of the fed segment from the ANTENNA INPUT PARAMETERS table.
std::complex<double> input_impedance(double z0, int gn) {
    executable_dir dir;
    dir.put("m.deck", monopole(z0, gn));
    const process_result r = dir.run("m.deck\nm.lst\n");
    const std::string listing = dir.get("m.lst");
    EXPECT_EQ(r.status, 0) << r.err << listing;
    const std::size_t head = listing.find("IMPEDANCE (OHMS)");
    if (head == std::string::npos) {
        ADD_FAILURE() << listing;
        return {};
    }
    std::size_t line = listing.find('\n', head);
    line = listing.find('\n', line + 1) + 1;
    const std::string t = listing.substr(line, listing.find('\n', line) - line);
    if (t.size() < 12 + 6 * 12) {
        ADD_FAILURE() << t;
        return {};
    }
    // TAG and SEG in six columns each, then voltage, current, impedance in columns of 12.
    return {std::stod(t.substr(12 + 4 * 12, 12)), std::stod(t.substr(12 + 5 * 12, 12))};
}

TEST(Gn3GroundedWire, AgreesWithGn2WhetherTheBaseTouchesTheGroundOrNot) {
    struct row {
        double z0;
        bool grounded;
    };
    for (const row c : {row{0.0, true}, row{0.001, false}}) {
        SCOPED_TRACE("base height " + std::to_string(c.z0));
        const std::complex<double> gn2 = input_impedance(c.z0, 2), gn3 = input_impedance(c.z0, 3);
        EXPECT_LT(std::abs(gn3 - gn2), 0.01 * std::abs(gn2)) << "GN 2 " << gn2 << ", GN 3 " << gn3;
        // A grounded quarter-wave monopole is near resonance; an open base is a
        // capacitance of some thousands of ohms.
        if (c.grounded)
            EXPECT_LT(std::abs(gn3.imag()), 100.0) << gn3;
        else
            EXPECT_LT(gn3.imag(), -1000.0) << gn3;
    }
}

}  // namespace
}  // namespace qir42::testing
