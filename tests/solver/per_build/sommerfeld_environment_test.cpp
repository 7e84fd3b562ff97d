// The antenna environment over the Sommerfeld ground: the grids it makes current belong to
// the requested ground (checked against the dielectric constant of the frequency), a
// mismatch lists both constants and stops the run with -1, and a negative conductivity is
// converted before the grids are asked for; the run's interpolation cursor does not carry one
// ground's coefficients over to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "solver/ground_interaction.hpp"
#include "solver/ground_setup.hpp"
#include "solver/math.hpp"
#include "solver/shared/ground_grid_cache.hpp"
#include "structure_fixture.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using testing::Structure;

TEST(SommerfeldEnvironment, GridsOfTheRequestedGroundOrAListedMismatch) {
    struct Case {
        const char* what;
        real sigma;
        real wavelength_factor;  // wavelength over 299.7925 / frequency
        int status;              // 1: the set-up returns normally
        const char* text;
    };
    const Case cases[] = {
        {"matched", 0.005, 1, 1,
         "\n                            FINITE GROUND - SOMMERFELD SOLUTION"
         "\n                            RELATIVE DIELECTRIC CONST: 13.000"
         "\n                            CONDUCTIVITY:  5.000E-03 MHOS/METER"
         "\n                            COMPLEX DIELECTRIC CONSTANT:  1.3000E+01-6.4198E+00j"},
        {"negative conductivity", real(-59.96 * 299.7925 / 14 * 0.005), 1, 1,
         "\n                            FINITE GROUND - SOMMERFELD SOLUTION"
         "\n                            RELATIVE DIELECTRIC CONST: 13.000"
         "\n                            CONDUCTIVITY:  5.000E-03 MHOS/METER"},
        // A wavelength that does not belong to the frequency: the grids' constant differs by
        // 0.2% of the requested one.
        {"mismatch", 0.005, real(1.005), -1,
         "\n ERROR IN GROUND PARAMETERS -"
         "\n COMPLEX DIELECTRIC CONSTANT FROM FILE IS:  1.30000E+01-6.41984E+00j"
         "\n                                REQUESTED:  1.30000E+01-6.45194E+00j"},
    };
    for (const Case& c : cases) {
        Structure st("GW 1 1 0 0 1 0 0 2 0.001\nGE 0\n");
        RunState& s = *st.state;
        s.settings.ground_kind = 2;
        s.settings.ground_type = 2;
        s.settings.ground_epsr = 13;
        s.settings.ground_sigma = c.sigma;
        s.settings.frequency_mhz = 14;
        s.settings.wavelength = real(299.7925 / 14) * c.wavelength_factor;
        st.open_listing();
        EXPECT_EQ(testing::stop_status([&] { antenna_environment(s); }), c.status) << c.what;
        const std::string text = st.text();
        EXPECT_NE(text.find(c.text), std::string::npos) << c.what << text;
        ASSERT_NE(s.ground_grid, nullptr) << c.what;
        // The grids are those of the converted conductivity, and are the cache's own.
        const double sigma = static_cast<double>(s.settings.ground_sigma);
        EXPECT_NEAR(sigma, 0.005, 1e-15) << c.what;
        EXPECT_EQ(s.ground_grid->epscf, ground_epscf(13, sigma, 14)) << c.what;
        EXPECT_EQ(s.ground_grid, ground_grid_get(13, sigma, 14)) << c.what;
        if (c.status != 1) {
            EXPECT_EQ(text.find("SOMMERFELD SOLUTION"), std::string::npos) << c.what;
            continue;
        }
        const complex epsc = s.solution.ground_epsc;
        EXPECT_LT(cabs(s.solution.environment.ground_frati - (epsc - real(1)) / (epsc + real(1))), 1e-12);
        EXPECT_NE(s.solution.environment.ground_interaction, nullptr) << c.what;
    }
}

TEST(SommerfeldEnvironment, NewGroundStartsTheRunCursorAfresh) {
    // The point fields of a run share one cursor. Left holding a block of the last ground's
    // grids, the first point over the next ground would be interpolated from that ground's
    // coefficients (the block fits the point, so nothing would recompute it). The point lies
    // on the source's perpendicular bisector, where the integration along the source ends in
    // the block it starts in.
    Structure st("GW 1 1 0 0 1 0 0 2 0.001\nGE 0\n");
    RunState& s = *st.state;
    s.settings.ground_kind = 2;
    s.settings.ground_type = 2;
    s.settings.frequency_mhz = real(299.7925);
    s.settings.wavelength = 1;
    SourceSegment src;
    src.length = real(0.1);
    src.radius = real(0.001);
    src.y = real(0.05);
    src.z = real(0.05);
    src.dir_x = 1;
    const NineFields direct{complex(1, 0)};  // sets the integration's accuracy floor only
    const auto correction = [&](GridCursor* cursor) {
        const auto* ground = dynamic_cast<const SommerfeldGroundInteraction*>(s.sommerfeld_interaction.get());
        EXPECT_NE(ground, nullptr);
        return ground == nullptr ? NineFields{}
                                 : ground->correction_at(src, 0, 0, real(0.03), 0, direct, cursor);
    };
    const real grounds[][2] = {{4, 0.001}, {30, 0.1}, {80, 4}};
    for (const auto& g : grounds) {
        s.settings.ground_epsr = g[0];
        s.settings.ground_sigma = g[1];
        st.open_listing();
        antenna_environment(s);
        const NineFields with_run_cursor = correction(&s.ground_grid_cursor);
        const NineFields fresh = correction(nullptr);
        for (std::size_t k = 0; k < fresh.size(); ++k)
            EXPECT_EQ(with_run_cursor[k], fresh[k]) << "epsr " << double(g[0]) << " member " << k;
    }
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
