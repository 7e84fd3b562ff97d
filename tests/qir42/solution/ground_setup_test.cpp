// Ground and medium set-up: the FREQUENCY and ANTENNA ENVIRONMENT blocks for each kind
// of environment, the constants they leave in gnd, kept conductivity conversions, and
// the grounds that are refused.
#include "qir42/ground/ground_setup.hpp"

#include <gtest/gtest.h>

#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"

namespace qir42 {
namespace {

// Resets the shared blocks that setgnd reads, so that no case inherits a ground, a second medium
// or a converted conductivity from the one before. The result is free space: flag 1 with an upper
// relative permittivity of 1. Tests change single fields afterwards, and must call this first
// because it overwrites both blocks whole.
void defaults() {
    conset();
    setgn = {};
    setgn.epsr_upper = 1.0;
    gnd = {};
    gnd.ground_flag = 1;
}

// Returns everything from two lines below the heading to the end of the listing, so comparing the
// result with a whole block also proves that nothing follows it. Without a heading the result is
// empty and such a comparison fails. At least one line must follow the heading.
std::vector<std::string> block_after_heading(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("ANTENNA ENVIRONMENT") != std::string::npos)
            return std::vector<std::string>(lines.begin() + static_cast<long>(i) + 2, lines.end());
    return {};
}

TEST(GroundSetup, FrequencyBlockAndFreeSpace) {
    testing::ListingCapture listing;
    defaults();
    // At 299.8 MHz the wavelength is 2.998E8 / 2.998E8 = 1 m, so the wave number checked below is
    // simply 2 pi.
    setgnd(299.8);
    const auto lines = listing.lines();
    // The heading is at index 11 and its block starts at 13, hence 14 lines; the assertion ends
    // the test before a short listing is indexed.
    ASSERT_GE(lines.size(), 14u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], "");
    EXPECT_EQ(lines[4], std::string(33, ' ') + "- - - - - - FREQUENCY - - - - - -");
    EXPECT_EQ(lines[6], std::string(36, ' ') + "FREQUENCY= 2.9980E+02 MHZ");
    EXPECT_EQ(lines[7], std::string(36, ' ') + "WAVELENGTH= 1.0000E+00 METERS");
    EXPECT_EQ(lines[11], std::string(34, ' ') + "- - - ANTENNA ENVIRONMENT - - -");
    EXPECT_EQ(block_after_heading(lines), std::vector<std::string>{std::string(44, ' ') + "FREE SPACE"});
    EXPECT_EQ(gnd.k_upper, gnd.k_ground);
    EXPECT_NEAR(gnd.k_upper.real(), 6.283185307179586, 1e-12);
    EXPECT_NEAR(gnd.eta_upper.real(), 376.73, 1e-4);
}

TEST(GroundSetup, EnvironmentBlocks) {
    const std::string c40(40, ' ');
    struct Case {
        const char* name;
        int flag, type;
        double epsr_g, sigma_g, epsr_u, sigma_u;
        std::vector<std::string> block;
    };
    // The imaginary part is -sigma / (omega eps0). At 10 MHz a conductivity of 0.01 gives -17.9755
    // and 0.001 gives -1.79755. Type 7 expects the same block as type 0, the reflection
    // coefficient approximation.
    const Case cases[] = {
        {"perfect", 2, 1, 0, 0, 1, 0, {std::string(42, ' ') + "PERFECT GROUND"}},
        {"reflection",
         2,
         0,
         4,
         0.01,
         1,
         0,
         {c40 + "FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION",
          c40 + "RELATIVE DIELECTRIC CONST.=  4.000", c40 + "CONDUCTIVITY= 1.000E-02 MHOS/METER",
          c40 + "COMPLEX DIELECTRIC CONSTANT= 4.00000E+00-1.79755E+01"}},
        {"lossy medium",
         1,
         0,
         0,
         0,
         2,
         0.001,
         {c40 + "INFINITE MEDIUM", c40 + "RELATIVE DIELECTRIC CONST.=  2.000",
          c40 + "CONDUCTIVITY= 1.000E-03 MHOS/METER",
          c40 + "COMPLEX DIELECTRIC CONSTANT= 2.00000E+00-1.79755E+00"}},
        {"type outside 0 to 3",
         2,
         7,
         4,
         0.01,
         1,
         0,
         {c40 + "FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION",
          c40 + "RELATIVE DIELECTRIC CONST.=  4.000", c40 + "CONDUCTIVITY= 1.000E-02 MHOS/METER",
          c40 + "COMPLEX DIELECTRIC CONSTANT= 4.00000E+00-1.79755E+01"}},
    };
    for (const Case& c : cases) {
        testing::ListingCapture listing;
        defaults();
        gnd.ground_flag = c.flag;
        gnd.ground_type = c.type;
        setgn.epsr_ground = c.epsr_g;
        setgn.sigma_ground = c.sigma_g;
        setgn.epsr_upper = c.epsr_u;
        setgn.sigma_upper = c.sigma_u;
        setgnd(10.0);
        EXPECT_EQ(block_after_heading(listing.lines()), c.block) << c.name;
    }
}

// A negative conductivity stands for the imaginary part of the dielectric constant itself. The
// first call turns -0.5 at 10 MHz into a conductivity of about 2.78E-4 mhos/m and keeps it.
TEST(GroundSetup, NegativeConductivityIsConvertedOnceAndKept) {
    testing::ListingCapture listing;
    defaults();
    gnd.ground_flag = 2;
    setgn.epsr_ground = 4.0;
    setgn.sigma_ground = -0.5;
    setgnd(10.0);
    EXPECT_NEAR(gnd.eps_ground.real(), 4.0, 1e-12);
    EXPECT_NEAR(gnd.eps_ground.imag(), -0.5, 1e-12);
    // There must be no reset before this call: the kept conductivity at twice the frequency gives
    // half the imaginary part, -0.25. Reading -0.5 afresh would give -0.5 again.
    setgnd(20.0);
    EXPECT_NEAR(gnd.eps_ground.imag(), -0.25, 1e-12);
}

TEST(GroundSetup, RefusedGrounds) {
    struct Case {
        int type;
        double epsr, sigma;
        const char* start;
        // Defaults to free space above the ground, so only the case that needs another upper
        // medium gives a value.
        double upper_epsr = 1.0;
    };
    // GN 2 runs (tests/qir42/gn2) but not under an upper medium its tables do not model;
    // GN 3 runs too (tests/qir42/gn3).
    const Case cases[] = {
        {0, 0.0, 0.0, " SETGND: ERROR - FINITE GROUND WITH ZERO DIELECTRIC CONSTANT AND CONDUCTIVITY"},
        {2, 4.0, 0.01, " SETGND: ERROR - GN2", 2.0},
    };
    for (const Case& c : cases) {
        testing::ListingCapture listing;
        defaults();
        gnd.ground_flag = 2;
        gnd.ground_type = c.type;
        setgn.epsr_ground = c.epsr;
        setgn.sigma_ground = c.sigma;
        setgn.epsr_upper = c.upper_epsr;
        EXPECT_THROW(setgnd(10.0), stop_run);
        // The message must be the last line written before the stop. A position of 0 from rfind
        // means the line begins with the expected text, so its remainder is left open.
        EXPECT_EQ(listing.lines().back().rfind(c.start, 0), 0u) << c.type;
    }
}

TEST(GroundSetup, ScreenAndSecondMedium) {
    const std::string c40(40, ' ');
    {
        // A perfect ground with a second medium: its impedance, but no ground lines.
        testing::ListingCapture listing;
        defaults();
        gnd.ground_flag = 2;
        gnd.ground_type = 1;
        gnd.second_option = 1;
        gnd.second_epsr = 9.0;
        gnd.second_sigma = 0.0;
        setgnd(10.0);
        EXPECT_EQ(block_after_heading(listing.lines()),
                  std::vector<std::string>{std::string(42, ' ') + "PERFECT GROUND"});
        // The second medium is lossless with a relative permittivity of 9, so its impedance is
        // 376.73 / sqrt(9), about 125.58 ohms.
        EXPECT_NEAR(gnd.eta_second.real(), 376.73 / 3.0, 1e-3);
    }
    {
        // The first capture has gone out of scope by now and cleared the sink, so this one starts
        // with an empty listing of its own.
        testing::ListingCapture listing;
        defaults();
        gnd.ground_flag = 2;
        gnd.ground_type = 0;
        gnd.radial_count = 12;
        gnd.radial_length = 7.5;
        gnd.radial_radius = 0.001;
        setgn.epsr_ground = 10.0;
        setgn.sigma_ground = 0.002;
        setgnd(10.0);
        const auto block = block_after_heading(listing.lines());
        // Only a lower bound, since the lines with the ground constants follow these six and are
        // covered by EnvironmentBlocks.
        ASSERT_GE(block.size(), 6u);
        EXPECT_EQ(block[0], c40 + "RADIAL WIRE GROUND SCREEN");
        EXPECT_EQ(block[1], c40 + "   12 WIRES");
        EXPECT_EQ(block[2], c40 + "WIRE LENGTH=    7.50 METERS");
        EXPECT_EQ(block[3], c40 + "WIRE RADIUS= 1.000E-03 METERS");
        EXPECT_EQ(block[4], c40 + "MEDIUM UNDER SCREEN -");
        EXPECT_EQ(block[5], c40 + "FINITE GROUND.  REFLECTION COEFFICIENT APPROXIMATION");
    }
}

}  // namespace
}  // namespace qir42
