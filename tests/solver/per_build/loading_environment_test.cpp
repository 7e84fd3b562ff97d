// Structure loading and the antenna environment: the listing sections, the impedance
// formulas against circuit theory and the skin effect, and the cards that stop the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "solver/ground_setup.hpp"
#include "solver/impedance_loading.hpp"
#include "solver/math.hpp"
#include "structure_fixture.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using testing::Structure;

// Six segments: tag 1 (segments 1-3), tag 5 (segments 4-6); 1 m segments at lambda = 10 m.
std::unique_ptr<Structure> loaded_structure(std::vector<LoadEntry> loads) {
    // Segment lengths come out as 1 m because each wire is 3 m long in three segments, and the
    // numbering runs on across wires, so tag 5 starts at segment 4.
    auto st = std::make_unique<Structure>("GW 1 3 0 0 0 0 0 3 0.001\nGW 5 3 0 0 3 0 0 6 0.001\nGE 0\n");
    RunState& s = *st->state;
    s.settings.wavelength = 10;
    // Only the lengths and radii are scaled: a 1 m segment becomes si = 0.1 at lambda = 10 m.
    for (int i = 0; i < s.geometry.n; ++i) {  // to wavelengths
        s.geometry.si[i] /= 10;
        s.geometry.bi[i] /= 10;
    }
    s.settings.loads = std::move(loads);
    // Opened last, so the text the tests read back starts with what the routine under test prints.
    st->open_listing();
    return st;
}

// The whole text is compared, so an empty load list must print the heading and this one line and
// nothing else.
TEST(StructureLoading, UnloadedStructure) {
    const auto st = loaded_structure({});
    structure_loading(*st->state);
    EXPECT_EQ(st->text(),
              "\n\n\n                          ------ STRUCTURE IMPEDANCE LOADING ------"
              "\n                                 THIS STRUCTURE IS NOT LOADED");
}

TEST(StructureLoading, ImpedancesFollowCircuitTheory) {
    // About 29.98 MHz, which makes w * l about 376.7 ohms and 1 / (w * c) about 530.9 ohms.
    const real f = 299.7925e6 / 10, w = 2 * 3.14159265358979 * f;
    struct Case {
        LoadEntry load;
        int segment;   // 1-based segment that must carry the load
        complex ohms;  // expected impedance of that segment
    };
    const real c = 1e-11, l = 2e-6;
    // Each load gives type, tag, first and last segment, then three values. With tag 0 the segment
    // numbers count over the whole structure; with a tag they count within it, so tag 5, segment 2
    // is segment 5. A zero element in the parallel case is absent, not a short circuit.
    const Case cases[] = {
        {{0, 1, 2, 2, 50, l, c}, 2, complex(50, w * l - 1 / (w * c))},  // series RLC
        {{1, 0, 4, 4, 0, 0, c}, 4, complex(0, -1 / (w * c))},           // parallel, capacitor only
        {{4, 5, 2, 2, 30, -40, 0}, 5, complex(30, -40)},                // fixed, second of tag 5
        {{2, 0, 6, 6, 5, 0, 0}, 6, complex(5, 0)},                      // series per metre, 1 m segment
    };
    for (const Case& k : cases) {
        // A fresh structure for each case, as loads on the same segment add up.
        const auto st = loaded_structure({k.load});
        RunState& s = *st->state;
        structure_loading(s);
        for (int i = 1; i <= s.geometry.n; ++i) {
            // The stored impedance is divided by the segment length in wavelengths: 50 ohms on a
            // segment with si = 0.1 is held as 500, and the product gives back the ohms.
            const complex z = s.solution.segment_load_impedance[i - 1] * s.geometry.si[i - 1];
            const complex want = i == k.segment ? k.ohms : complex(0);
            // The formulas use 2 pi c as 1883698944 rad/m/s, 2.5e-5 above its value.
            EXPECT_LT(cabs(z - want), 3e-4 * cabs(k.ohms)) << "type " << k.load.type << " segment " << i;
        }
    }
}

TEST(StructureLoading, RowsAllAndDoubleLoadNote) {
    // The first load puts 10 ohms on every segment; the second adds 5 + 7j to the first two
    // segments of tag 5, which are segments 4 and 5.
    const auto st = loaded_structure({{0, 0, 0, 0, 10, 0, 0}, {4, 5, 1, 2, 5, 7, 0}});
    RunState& s = *st->state;
    structure_loading(s);
    const std::string text = st->text();
    // " ALL" and two blank fields, the resistance, five blank fields, three blanks, the type.
    EXPECT_NE(text.find("\n  ALL            1.0000E+01" + std::string(60, ' ') + "    SERIES "),
              std::string::npos)
        << text;
    // A fixed impedance leaves three 12-character fields blank before its resistance and
    // reactance, and one more after them.
    EXPECT_NE(text.find("\n     5    1    2" + std::string(36, ' ') + "  5.0000E+00  7.0000E+00" +
                        std::string(12, ' ') + "   FIXED IMPEDANCE "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("LOADED TWICE - IMPEDANCES ADDED"), std::string::npos);
    // Index 3 is segment 4, which carries both loads: 10 + (5 + 7j) = 15 + 7j.
    EXPECT_NEAR(cabs(s.solution.segment_load_impedance[3] * s.geometry.si[3] - complex(15, 7)), 0, 1e-9);
}

TEST(StructureLoading, BadCardsStopTheRun) {
    struct Case {
        LoadEntry load;
        const char* message;
    };
    // Types on both sides of the valid range, a tag no wire has, and segments 9 to 12 of a
    // structure that ends at 6.
    const Case cases[] = {
        {{6, 0, 0, 0, 1, 0, 0}, "\n  IMPROPER LOAD TYPE CHOSEN, REQUESTED TYPE IS 6"},
        {{-1, 0, 0, 0, 1, 0, 0}, "\n  IMPROPER LOAD TYPE CHOSEN, REQUESTED TYPE IS -1"},
        {{0, 7, 0, 0, 1, 0, 0}, "\n  LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG = 7"},
        {{0, 0, 9, 12, 1, 0, 0}, "\n  LOADING DATA CARD ERROR, NO SEGMENT HAS AN ITAG = 0"},
    };
    for (const Case& c : cases) {
        const auto st = loaded_structure({c.load});
        // The message must already be in the listing when the run stops, as it is read afterwards.
        EXPECT_EQ(testing::stop_status([&] { structure_loading(*st->state); }), -1);
        EXPECT_NE(st->text().find(c.message), std::string::npos) << c.message;
    }
}

TEST(WireImpedance, DirectCurrentAndSkinEffectLimitsAndContinuity) {
    // Per metre: DC resistance 1 / (sigma pi a^2) for a thin wire at low frequency; the
    // surface impedance (1 + j) Rs / (2 pi a) for a thick one; the three branches meet.
    const real lambda = 100, sigma = 5.8e7;
    // The function takes the radius in wavelengths and returns the impedance of one wavelength of
    // wire, so both are converted here.
    auto per_metre = [&](real a_m) { return wire_internal_impedance(sigma, a_m / lambda, lambda) / lambda; };
    // With x as defined below, this radius gives about 0.037 and the thick one about 371, well
    // inside the first and last branches. The resistance expected here is about 5490 ohms per
    // metre.
    const real a_thin = 1e-6;
    EXPECT_LT(cabs(per_metre(a_thin) - 1 / (sigma * 3.14159265358979 * a_thin * a_thin)),
              1e-3 * cabs(per_metre(a_thin)));
    const real a_thick = 0.01;
    const real rs =
        std::sqrt(2 * 3.14159265358979 * 299.7925e6 / lambda * 4e-7 * 3.14159265358979 / (2 * sigma));
    EXPECT_LT(cabs(per_metre(a_thick) - complex(rs, rs) / (2 * 3.14159265358979 * a_thick)),
              2e-3 * cabs(per_metre(a_thick)));
    // x = sqrt(2368.705 sigma lambda) a / lambda crosses 8 and 110 here.
    const real scale = std::sqrt(2368.705 * sigma * lambda) / lambda;
    // The asymptotic form above 110 keeps only its first term.
    for (const auto& [x, tolerance] : {std::pair{real(8), real(2e-3)}, std::pair{real(110), real(1e-2)}}) {
        // The radii differ by only 2e-9 of their value, so a larger difference can come only from
        // the change of formula.
        const complex below = per_metre(x * (1 - 1e-9) / scale), above = per_metre(x * (1 + 1e-9) / scale);
        EXPECT_LT(cabs(below - above), tolerance * cabs(below)) << "x = " << x;
    }
}

TEST(AntennaEnvironment, SectionsAndGroundConstants) {
    // Kind 1 is free space and kind 2 a ground, perfect for type 1 and finite for type 0; a
    // nonzero radial count adds the wire screen.
    struct Case {
        int kind, type, radials;
        real epsr, sigma;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, "\n                            FREE SPACE"},
        {2, 1, 0, 0, 0, "\n                            PERFECT GROUND"},
        {2, 0, 0, 13, 0.005,
         "\n                            FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION"
         "\n                            RELATIVE DIELECTRIC CONST: 13.000"
         "\n                            CONDUCTIVITY:  5.000E-03 MHOS/METER"
         "\n                            COMPLEX DIELECTRIC CONSTANT:  1.3000E+01-6.4198E+00j"},
        {2, 0, 120, 13, 0.005,
         "\n                            RADIAL WIRE GROUND SCREEN\n                            120 WIRES"
         "\n                            WIRE LENGTH:    10.00 METERS"
         "\n                            WIRE RADIUS:  1.000E-03 METERS"
         "\n                            MEDIUM UNDER SCREEN -"
         "\n                            FINITE GROUND - REFLECTION COEFFICIENT APPROXIMATION"},
    };
    for (const Case& c : cases) {
        Structure st("GW 1 1 0 0 1 0 0 2 0.001\nGE 0\n");
        RunState& s = *st.state;
        s.settings.ground_kind = c.kind;
        s.settings.ground_type = c.type;
        s.settings.radial_count = c.radials;
        s.settings.ground_epsr = c.epsr;
        s.settings.ground_sigma = c.sigma;
        s.settings.screen_length = 10;
        s.settings.screen_wire_radius = 0.001;
        // The wavelength at 14 MHz, about 21.41 m, so the imaginary part is -59.96 * 21.41 * 0.005
        // = -6.4198, as in the listing text.
        s.settings.wavelength = 299.7925 / 14;
        st.open_listing();
        antenna_environment(s);
        const std::string text = st.text();
        EXPECT_EQ(text.rfind("\n\n\n                            -------- ANTENNA ENVIRONMENT --------", 0),
                  0u);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        if (c.kind == 2 && c.type == 0) {
            // The ratio is one over the square root of the complex dielectric constant, and the
            // radial screen case must give the same value.
            EXPECT_LT(
                cabs(s.settings.ground_zrati - real(1) / csqrt(complex(13, -59.96 * 299.7925 / 14 * 0.005))),
                1e-5);
        }
    }
}

TEST(AntennaEnvironment, NegativeConductivityIsTheImaginaryPartOfEpsilon) {
    Structure st("GW 1 1 0 0 1 0 0 2 0.001\nGE 0\n");
    RunState& s = *st.state;
    s.settings.ground_kind = 2;
    s.settings.ground_epsr = 13;
    // This is -6.4198, the imaginary part that a conductivity of 0.005 gives at 14 MHz.
    s.settings.ground_sigma = -59.96 * 299.7925 / 14 * 0.005;
    s.settings.wavelength = 299.7925 / 14;
    antenna_environment(s);
    // The setting itself is overwritten with the conductivity, so the second call sees a positive
    // value and does not convert again.
    EXPECT_NEAR(s.settings.ground_sigma, 0.005, 1e-12);
    s.settings.wavelength = 299.7925 / 28;  // a later frequency keeps the conductivity
    antenna_environment(s);
    // Half the wavelength halves the imaginary part to about -3.21; had the setting stayed
    // negative, it would still be -6.42.
    EXPECT_NEAR(s.solution.ground_epsc.imag(), -59.96 * s.settings.wavelength * 0.005, 1e-9);
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
