// A horizontal half-wave dipole over a lossy ground (eps_r 13, 5 mS/m) through the qir42
// executable: close to the ground GN 3 agrees with GN 2, far above it with the
// reflection-coefficient ground; a run whose matrix is out of core (MX) still writes its
// table file, and a second run reads every table and gives the same listing numbers.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "../run_loop/executable_run.hpp"

namespace qir42::testing {
namespace {

// The dipole at height h (metres; the wavelength is 1 m) over ground type gn, with extra
// geometry cards before GE.
std::string dipole_over_ground(double h, int gn, const std::string& extra = "",
                               const char* ground = "13.0  0.005") {
    char gw[120];
    std::snprintf(gw, sizeof gw, "GW  1   11  -0.24  0.0  %.2f  0.24  0.0  %.2f  0.001\n", h, h);
    return "CM Horizontal dipole over a lossy ground\nCE\n" + std::string(gw) + extra + "GE  1\nGN  " +
           std::to_string(gn) + "    0    0    0  " + ground + "\nFR  0    1    0    0  299.8  0.0\n" +
           "EX  0    1    6    0  1.0  0.0\nXQ\nEN\n";
}

struct run_output {
    std::string listing;
    std::complex<double> impedance;
    std::string impedance_text;
};

// The input impedance of segment 6 from the ANTENNA INPUT PARAMETERS table.
run_output run_deck(const executable_dir& dir, const std::string& name, const std::string& deck) {
    dir.put(name + ".deck", deck);
    const process_result r = dir.run(name + ".deck\n" + name + ".lst\n");
    run_output out;
    out.listing = dir.get(name + ".lst");
    EXPECT_EQ(r.status, 0) << r.err << out.listing;
    const std::size_t head = out.listing.find("IMPEDANCE (OHMS)");
    if (head == std::string::npos) {
        ADD_FAILURE() << out.listing;
        return out;
    }
    std::size_t line = out.listing.find('\n', head);
    line = out.listing.find('\n', line + 1) + 1;
    out.impedance_text = out.listing.substr(line, out.listing.find('\n', line) - line);
    // TAG and SEG in six columns each, then voltage, current, impedance in columns of 12.
    const std::string& t = out.impedance_text;
    if (t.size() >= 12 + 6 * 12) {
        out.impedance = {std::stod(t.substr(12 + 4 * 12, 12)), std::stod(t.substr(12 + 5 * 12, 12))};
    }
    return out;
}

std::string tables_line(const std::string& listing, const std::string& head) {
    const std::size_t at = listing.find(head);
    if (at == std::string::npos) return "";
    return listing.substr(at + head.size(), listing.find('\n', at) - at - head.size());
}

TEST(Gn3Executable, CloseToTheGroundAgreesWithGn2AndTablesOfAnOutOfCoreRunAreReused) {
    executable_dir dir;
    const run_output first = run_deck(dir, "first", dipole_over_ground(0.1, 3, "MX  6\n"));
    EXPECT_NE(first.listing.find("MATRIX FILE STORAGE"), std::string::npos)
        << "the matrix must be out of core";
    EXPECT_NE(first.listing.find(" GNDINO3: Unable to open file SOMGN3D.QIR"), std::string::npos);
    ASSERT_TRUE(dir.exists("SOMGN3D.QIR")) << "an out-of-core run writes its tables too";
    const std::string written = tables_line(first.listing, " GN3 tables written in previous run:");
    EXPECT_EQ(written.substr(0, 15), " 11 12 13 14 15") << first.listing;

    const run_output second = run_deck(dir, "second", dipole_over_ground(0.1, 3, "MX  6\n"));
    EXPECT_EQ(second.listing.find("Will compute"), std::string::npos) << second.listing;
    // Every table written is read back (the read list has no field widths).
    std::string read = tables_line(second.listing, "GN3 tables read:");
    std::string expected;
    for (std::size_t k = 0; k + 3 <= written.size(); k += 3) expected += " " + written.substr(k + 1, 2);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(tables_line(second.listing, " GN3 tables written in previous run:"), "");
    EXPECT_EQ(second.impedance_text, first.impedance_text);

    const run_output gn2 = run_deck(dir, "gn2", dipole_over_ground(0.1, 2));
    EXPECT_LT(std::abs(first.impedance - gn2.impedance), 0.01 * std::abs(gn2.impedance))
        << first.impedance << " " << gn2.impedance;
}

// A lossless ground (its far bands are branch-cut tables) and sea water.
TEST(Gn3Executable, LosslessAndSeaWaterGroundsAgreeWithGn2) {
    for (const char* ground : {"4.0  0.0", "80.0  4.0"}) {
        executable_dir dir;
        const run_output gn3 = run_deck(dir, "gn3", dipole_over_ground(0.1, 3, "", ground));
        const run_output gn2 = run_deck(dir, "gn2", dipole_over_ground(0.1, 2, "", ground));
        EXPECT_LT(std::abs(gn3.impedance - gn2.impedance), 0.01 * std::abs(gn2.impedance))
            << ground << ": " << gn3.impedance << " " << gn2.impedance;
    }
}

TEST(Gn3Executable, FarAboveTheGroundAgreesWithReflectionCoefficients) {
    executable_dir dir;
    const run_output gn3 = run_deck(dir, "gn3", dipole_over_ground(3.0, 3));
    const run_output gn0 = run_deck(dir, "gn0", dipole_over_ground(3.0, 0));
    EXPECT_LT(std::abs(gn3.impedance - gn0.impedance), 0.01 * std::abs(gn0.impedance))
        << gn3.impedance << " " << gn0.impedance;
}

// The magnitudes of the three components on the near-field lines after a heading.
std::vector<double> near_field_magnitudes(const std::string& listing, const std::string& heading) {
    std::vector<double> out;
    std::size_t at = listing.find(heading);
    if (at == std::string::npos) return out;
    for (int skip = 0; skip < 5; ++skip) at = listing.find('\n', at) + 1;  // heading, blank, 3 titles
    for (;;) {
        const std::size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        if (line.size() < 100) break;
        for (int c = 0; c < 3; ++c) out.push_back(std::stod(line.substr(41 + 23 * c, 12)));
        at = end + 1;
    }
    return out;
}

// Near fields above and below the ground: GN 3 integrates the magnetic field of each
// segment, GN 2 takes the curl of its electric field; both must describe the same fields.
TEST(Gn3Executable, NearFieldsAboveAndBelowTheGroundAgreeWithGn2) {
    executable_dir dir;
    const std::string cards =
        "NH  0    1    1    3  0.1  0.2  0.25  0.0  0.0  -0.2\nNE  0    1    1    3  0.1  0.2  0.25  0.0  "
        "0.0  -0.2\n";
    auto with_fields = [&](int gn) {
        std::string deck = dipole_over_ground(0.1, gn);
        deck.insert(deck.find("XQ\n") + 3, cards);
        return deck;
    };
    const run_output gn3 = run_deck(dir, "gn3", with_fields(3));
    const run_output gn2 = run_deck(dir, "gn2", with_fields(2));
    for (const char* heading : {"NEAR MAGNETIC FIELDS", "NEAR ELECTRIC FIELDS"}) {
        const auto a = near_field_magnitudes(gn3.listing, heading),
                   b = near_field_magnitudes(gn2.listing, heading);
        ASSERT_EQ(a.size(), 9u) << heading << gn3.listing;
        ASSERT_EQ(b.size(), 9u) << heading;
        double largest = 0.0;
        for (double v : b) largest = std::max(largest, v);
        for (std::size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], b[k], 0.05 * std::max(b[k], 0.1 * largest)) << heading << " value " << k;
    }
}

// Segments a few wavelengths apart along the ground reach the saddle-point forms beyond the
// tables during the fill.
TEST(Gn3Executable, DistantSegmentsUseTheFormsBeyondTheTables) {
    executable_dir dir;
    const run_output pair = run_deck(
        dir, "pair", dipole_over_ground(0.1, 3, "GW  2   11   3.76  0.0  0.10  4.24  0.0  0.10  0.001\n"));
    EXPECT_EQ(pair.listing.find("STRAC"), std::string::npos) << pair.listing;
    const run_output alone = run_deck(dir, "alone", dipole_over_ground(0.1, 3));
    // Collinear dipoles 4 wavelengths apart hardly couple.
    EXPECT_LT(std::abs(pair.impedance - alone.impedance), 0.02 * std::abs(alone.impedance))
        << pair.impedance << " " << alone.impedance;
}

}  // namespace
}  // namespace qir42::testing
