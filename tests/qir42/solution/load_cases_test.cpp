// Segment loads: impedances per type against their circuit formulas, loads on the feed
// adding exactly to the input impedance, the loading table's fields, the loaded-twice
// note, the refused entries, and the internal impedance of a round wire between its DC
// and skin-effect limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "listing_capture.hpp"
#include "loaded_structure.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/solution/loads.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

using testing::LoadEntry;
using testing::RunSettings;
using testing::Wire;

const complex kJ(0.0, 1.0);
const std::vector<Wire> kDipole = {{1, 21, 0.0, 0.0, -0.25, 0.0, 0.0, 0.25, 0.001}};

bool has_line(const testing::ListingCapture& l, const std::string& text) {
    for (const std::string& s : l.lines())
        if (s.find(text) != std::string::npos) return true;
    return false;
}

// Impedance in ohms that the loads put on segment j (zarray times k1 times the length).
complex ohms(int j) { return zload_sheath.zarray(j) * gnd.k_upper * model_data.si(j); }

void prepare(const std::vector<Wire>& wires, const std::vector<LoadEntry>& loads, double fmhz = 299.8) {
    testing::build_structure(wires, false);
    model_data.n2 = 1;
    conset();
    gnd = {};
    gnd.k_upper = constn.twopi * fmhz * 1e6 / 2.998e8;
    testing::set_loads(loads);
    zload_sheath.zarray.release();
}

TEST(Loads, EachTypeGivesItsCircuitImpedance) {
    testing::ListingCapture listing;
    conset();
    const double f = 10.0, w = constn.twopi * f * 1e6;
    const double d = 0.5 / 21;  // segment length of the dipole
    struct Case {
        LoadEntry entry;
        complex expected;
    } cases[] = {
        {{0, 0, 3, 3, 50.0, 1e-6, 1e-10}, complex(50.0, w * 1e-6) + 1.0 / (kJ * w * 1e-10)},
        {{0, 0, 3, 3, 50.0, 1e-6, 0.0}, complex(50.0, w * 1e-6)},  // C = 0: no capacitor
        {{1, 0, 3, 3, 0.0, 1e-6, 1e-10}, 1.0 / (kJ * w * 1e-10 + 1.0 / (kJ * w * 1e-6))},  // R = 0: no branch
        {{1, 0, 3, 3, 100.0, 0.0, 1e-10}, 1.0 / (kJ * w * 1e-10 + 1.0 / 100.0)},
        {{2, 0, 3, 3, 50.0, 1e-6, 1e-10}, complex(50.0, w * 1e-6) * d + 1.0 / (kJ * w * 1e-10 * d)},
        {{3, 0, 3, 3, 100.0, 1e-6, 1e-10},
         1.0 / (kJ * w * 1e-10 * d + 1.0 / (kJ * w * 1e-6 * d) + 1.0 / (100.0 * d))},
        {{4, 0, 3, 3, 12.0, -34.0, 0.0}, complex(12.0, -34.0)},
    };
    for (const Case& c : cases) {
        conset();
        prepare(kDipole, {c.entry}, f);
        load(f);
        EXPECT_LT(std::abs(ohms(3) - c.expected), 1e-9 * std::abs(c.expected)) << c.entry.type;
        EXPECT_EQ(zload_sheath.zarray(2), complex(0.0));
        EXPECT_EQ(zload_sheath.zarray(4), complex(0.0));
    }
}

TEST(Loads, LoadOnTheFeedAddsExactlyToTheInputImpedance) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    RunSettings run;
    testing::build_structure(kDipole, false);
    testing::single_voltage_source(11);
    testing::set_loads({});
    const complex bare = testing::solve_loaded(run);
    const complex zl(25.0, -40.0);
    testing::build_structure(kDipole, false);
    testing::set_loads({{4, 0, 11, 11, zl.real(), zl.imag(), 0.0}});
    const complex fixed = testing::solve_loaded(run);
    EXPECT_LT(std::abs(fixed - bare - zl), 1e-6 * std::abs(zl)) << fixed << " " << bare;

    const double w = constn.twopi * run.fmhz * 1e6, r = 10.0, l = 2e-8, c = 3e-12;
    testing::build_structure(kDipole, false);
    testing::set_loads({{0, 1, 11, 11, r, l, c}});
    const complex rlc = testing::solve_loaded(run);
    testing::build_structure(kDipole, false);
    const complex z = complex(r, w * l) + 1.0 / (kJ * w * c);
    testing::set_loads({{4, 0, 11, 11, z.real(), z.imag(), 0.0}});
    const complex as_fixed = testing::solve_loaded(run);
    EXPECT_LT(std::abs(rlc - as_fixed), 1e-9 * std::abs(as_fixed));
}

TEST(Loads, TableRowsShowTheLocationAndValuesInTheirColumns) {
    testing::ListingCapture listing;
    prepare(kDipole,
            {{0, 0, 0, 0, 1.0, 0.0, 0.0}, {4, 1, 0, 0, 0.0, 5.0, 0.0}, {0, 0, 4, 6, 2.0, 1e-9, 0.0}});
    load(299.8);
    const auto lines = listing.lines();
    std::vector<std::string> rows;
    for (const std::string& s : lines)
        if (s.find("SERIES") != std::string::npos || s.find("FIXED") != std::string::npos) rows.push_back(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(3, 15), "  ALL          ");
    EXPECT_EQ(rows[1].substr(3, 15), "    1          ");
    EXPECT_EQ(rows[2].substr(3, 15), "         4    6");
    EXPECT_EQ(rows[0].substr(21, 13), "   1.0000E+00");
    EXPECT_EQ(rows[1].substr(73, 13), "   5.0000E+00");  // imaginary impedance, columns 74-86
    EXPECT_EQ(rows[1].substr(60, 13), std::string(13, ' '));
    EXPECT_EQ(rows[2].substr(34, 13), "   1.0000E-09");
    EXPECT_EQ(rows[0].substr(102), " SERIES ");
    EXPECT_EQ(rows[1].substr(102), "FIXED IMPEDANCE ");
    // Entries one and two and three all reach segments 4 to 6.
    EXPECT_TRUE(
        has_line(listing, "NOTE: SOME OF THE ABOVE SEGMENTS HAVE BEEN LOADED TWICE - IMPEDANCES ADDED"));
    testing::ListingCapture once;
    prepare(kDipole, {{4, 0, 1, 3, 1.0, 0.0, 0.0}, {4, 0, 4, 6, 1.0, 0.0, 0.0}});
    load(299.8);
    EXPECT_FALSE(has_line(once, "LOADED TWICE"));
}

TEST(Loads, EntriesWithoutAFormulaOrTargetStop) {
    struct Case {
        LoadEntry entry;
        const char* line;
    } cases[] = {
        {{6, 0, 1, 1, 1.0, 0.0, 0.0}, "LOAD: IMPROPER LOAD TYPE CHOSEN, REQUESTED TYPE IS   6"},
        {{-1, 0, 1, 1, 1.0, 0.0, 0.0}, "LOAD: IMPROPER LOAD TYPE CHOSEN, REQUESTED TYPE IS  -1"},
        {{-2, 0, 1, 1, 1.0, 0.0, 0.0}, "LOAD: IMPROPER LOAD TYPE CHOSEN, REQUESTED TYPE IS  -2"},
        {{5, 0, 1, 1, 0.0, 0.0, 0.0},
         " LOAD: ERROR - WIRE CONDUCTIVITY MUST BE POSITIVE, LD COMMAND NO.    1"},
        {{5, 0, 1, 1, -5.0, 0.0, 0.0}, " LOAD: ERROR - WIRE CONDUCTIVITY MUST BE POSITIVE"},
        {{4, 0, 1, 22, 1.0, 0.0, 0.0}, " LOAD: ERROR IN SPECIFYING LOADED SEGMENTS"},
        {{4, 0, 5, 4, 1.0, 0.0, 0.0}, " LOAD: ERROR IN SPECIFYING LOADED SEGMENTS"},
        {{4, 7, 0, 0, 1.0, 0.0, 0.0}, "LOAD: LD COMMAND ERROR, NO SEGMENT HAS A TAG NO.=     7"},
    };
    for (const Case& c : cases) {
        testing::ListingCapture listing;
        prepare(kDipole, {c.entry});
        EXPECT_THROW(load(299.8), stop_run) << c.line;
        EXPECT_TRUE(has_line(listing, c.line)) << c.line;
    }
}

TEST(Loads, SymmetricCellsTakeTheFirstCellsLoads) {
    testing::ListingCapture listing;
    prepare({{1, 3, 0, 0, 0, 0, 0, 0.3, 0.001}, {2, 3, 0, 0, 0.5, 0, 0, 0.8, 0.001}},
            {{4, 2, 2, 2, 7.0, 0.0, 0.0}});
    model_data.np = 3;  // two cells of three segments
    load(299.8);
    EXPECT_EQ(ohms(5), complex(0.0));  // the load on the second cell is overwritten
    testing::ListingCapture again;
    prepare({{1, 3, 0, 0, 0, 0, 0, 0.3, 0.001}, {2, 3, 0, 0, 0.5, 0, 0, 0.8, 0.001}},
            {{4, 1, 2, 2, 7.0, 0.0, 0.0}});
    model_data.np = 3;
    load(299.8);
    EXPECT_NEAR(ohms(5).real(), 7.0, 1e-12);
}

// (ber x + j bei x) / (ber' x + j bei' x) summed from the power series in double.
complex kelvin_ratio_series(double x) {
    complex f = 0.0, fp = 0.0;  // J0(x e^{3 pi j / 4}) = ber + j bei and its x-derivative
    const complex z = x * std::exp(kJ * (0.75 * M_PI));
    complex term = 1.0;  // (-z^2/4)^k / (k!)^2
    for (int k = 0; k < 200; ++k) {
        if (k > 0) term *= -(z * z / 4.0) / (double(k) * k);
        f += term;
        fp += term * (2.0 * k / x);
    }
    return f / fp;
}

TEST(Loads, WireImpedanceBetweenItsDirectCurrentAndSkinLimits) {
    conset();
    const double sigma = 5.8e7, a = 1e-3;
    // Low frequency: the resistance per metre of the whole cross-section.
    {
        const double lambda = 2.998e8 / 10.0;  // 10 Hz: skin depth 20 mm
        const complex z = zint(sigma * lambda, 1.0, a / lambda) / lambda;
        EXPECT_NEAR(z.real(), 1.0 / (sigma * M_PI * a * a), 1e-4 / (sigma * M_PI * a * a));
    }
    // High frequency: (1 + j) Rs / (2 pi a).
    {
        const double f = 3e9, lambda = 2.998e8 / f;
        const complex z = zint(sigma * lambda, 1.0, a / lambda) / lambda;
        const double rs = std::sqrt(constn.twopi * f * 1.25663706143592e-6 / (2.0 * sigma));
        EXPECT_NEAR(z.real(), rs / (constn.twopi * a), 1e-3 * rs / (constn.twopi * a));
        EXPECT_NEAR(z.imag(), rs / (constn.twopi * a), 1e-3 * rs / (constn.twopi * a));
    }
    // The polynomial and asymptotic branches against the series, and each other at x = 8.
    for (const double x : {0.5, 2.0, 5.0, 7.99, 8.0, 8.01, 12.0, 30.0}) {
        // x = sqrt(2368.705 sigl) rolam with rolam 1e-3.
        const double rolam = 1e-3, sigl = std::pow(x / rolam, 2) / 2368.705;
        const complex z = zint(sigl, 1.0, rolam);
        const complex b = z / (kJ * std::sqrt(60.0 / sigl) / rolam);
        EXPECT_LT(std::abs(b - kelvin_ratio_series(x)) / std::abs(b), 2e-6) << x;
    }
}

}  // namespace
}  // namespace qir42
