// Pattern tables (serial and striped passes, averaging, normalised gain over a ground),
// coupling between two ports, networks in the power balance, and near fields far out.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dispatch.hpp"
#include "solution_deck_runner.hpp"

namespace solver_test {
namespace {

const std::string kDipole =
    "GW 1 9 0. 0. -0.25 0. 0. 0.25 0.001\nGE 0\nFR 0 1 0 0 299.7925 0.\nEX 0 1 5 0 1. 0.\n";

std::string pattern_rows(const std::string& listing) {
    const std::string from = tail_after(listing, "DEGREES   DEGREES        DB       DB");
    const auto end = from.find("\n\n");
    return from.substr(0, end);
}

TEST(Patterns, StripedAndSerialPassesGiveTheSameRowsAndAverage) {
    // Normalisation forces the serial loop; averaging 2 prints only the average.
    const std::string grid = " 0. 0. 15. 30.\nEN\n";
    const SweepRun striped = run_reference_deck(kDipole + "RP 0 13 12 1001" + grid);
    const SweepRun serial = run_reference_deck(kDipole + "RP 0 13 12 1501" + grid);
    const SweepRun average_only = run_reference_deck(kDipole + "RP 0 13 12 1002" + grid);
    ASSERT_EQ(striped.status, 0) << striped.listing;
    EXPECT_EQ(pattern_rows(striped.listing), pattern_rows(serial.listing));
    const double average = number_after(striped.listing, "AVERAGE POWER GAIN:");
    EXPECT_EQ(number_after(serial.listing, "AVERAGE POWER GAIN:"), average);
    EXPECT_EQ(number_after(average_only.listing, "AVERAGE POWER GAIN:"), average);
    EXPECT_EQ(average_only.listing.find("LINEAR"), std::string::npos);
}

TEST(Patterns, ListingDoesNotDependOnTheThreadCount) {
    // The plain (striped) pass, a normalised table and a plot-free average, each with more
    // points than stripes at any thread count.
    const std::string grid = " 0. 0. 5. 10.\nEN\n";
    const std::size_t saved = platform::thread_count();
    for (const char* rp : {"RP 0 37 36 1001", "RP 0 37 36 1501", "RP 0 37 36 0302"}) {
        platform::set_thread_count(1);
        const SweepRun one = run_reference_deck(kDipole + rp + grid);
        platform::set_thread_count(saved);
        const SweepRun all = run_reference_deck(kDipole + rp + grid);
        ASSERT_EQ(one.status, 0) << rp << one.listing;
        EXPECT_EQ(without_timings(one.listing), without_timings(all.listing)) << rp;
    }
}

TEST(Patterns, NormalisedGainOverGroundShowsOnlyComputedCells) {
    // Theta 0-180 over a perfect ground: the cells below the horizon are skipped, shown as
    // -999.99, and the maximum is taken over the computed ones.
    const std::string deck =
        "GW 1 6 0. 0. 0. 0. 0. 0.25 0.001\nGE 1\nGN 1\nFR 0 1 0 0 299.7925 0.\n"
        "EX 0 1 1 0 1. 0.\nRP 0 7 1 1500 0. 0. 30. 0.\nEN\n";
    const SweepRun run = run_reference_deck(deck);
    ASSERT_EQ(run.status, 0) << run.listing;
    const std::string table = tail_after(run.listing, "NORMALIZED GAIN ----------");
    std::vector<double> values;
    for (const std::string& l : split_lines(table)) {
        std::stringstream in(l);
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        if (v.size() % 3 == 0 && !v.empty() && l.find("DEGREES") == std::string::npos)
            for (std::size_t k = 2; k < v.size(); k += 3) values.push_back(v[k]);
    }
    // 7 cells in 3 rows, the last with one triple: theta 0, 30, 60, 90 computed, 120-180 skipped.
    ASSERT_EQ(values.size(), 7u) << table;
    const double order[] = {0, 90, 150, 30, 120, 180, 60};  // rows of the column-major listing
    double maximum = -1e9;
    for (std::size_t k = 0; k < 7; ++k) {
        if (order[k] > 90) {
            EXPECT_EQ(values[k], -999.99) << order[k];
        } else {
            maximum = std::max(maximum, values[k]);
        }
    }
    EXPECT_EQ(maximum, 0.0);
    EXPECT_NEAR(number_after(table, "NORMALIZATION FACTOR:"), 5.16, 0.05);  // monopole over ground, dBi
}

TEST(Patterns, NormalisationDigitWithoutAGainListsABlankLabel) {
    // Digits 6 to 9 (and negative fields) name no gain: the table is listed with a blank
    // label instead of reading past the labels.
    for (const char* digits : {"600", "900", "-100"}) {
        SCOPED_TRACE(digits);
        const SweepRun run = run_reference_deck(kDipole + "RP 0 3 1 " + digits + " 0. 0. 30. 0.\nEN\n");
        ASSERT_EQ(run.status, 0) << run.listing;
        const std::string table = tail_after(run.listing, "NORMALIZED GAIN ----------");
        EXPECT_EQ(table.find("NORMALIZED GAIN ----------\n                                      "
                             "       GAIN\n"),
                  0u)
            << table;
    }
}

TEST(Coupling, TwoPortCouplingIsTheSameBothWays) {
    // Unequal dipoles at an offset: the admittance seen at one port when the other is driven
    // is the same both ways, to the accuracy of the point-matched model (fine segments).
    const std::string geometry =
        "GW 1 27 0. 0. -0.25 0. 0. 0.25 0.001\nGW 2 21 0.3 0.1 -0.1944444 0.3 0.1 0.1944444 "
        "0.001\nGE 0\nFR 0 1 0 0 299.7925 0.\n";
    const SweepRun run =
        run_reference_deck(geometry + "CP 1 14 2 11\nEX 0 1 14 0 1. 0.\nXQ\nEX 0 2 11 0 1. 0.\nXQ\nEN\n");
    ASSERT_EQ(run.status, 0) << run.listing;
    const auto current = [&](int occurrence, int segment) {
        std::size_t at = 0;
        for (int k = 0; k <= occurrence; ++k) at = run.listing.find("CURRENTS AND LOCATION", at + 1);
        const std::string rows = run.listing.substr(at);
        for (const std::string& l : split_lines(rows)) {
            int seg = 0, tag = 0;
            double x, y, z, len, re, im;
            if (std::sscanf(l.c_str(), "%d %d %lf %lf %lf %lf %lf %lf", &seg, &tag, &x, &y, &z, &len, &re,
                            &im) == 8 &&
                seg == segment)
                return std::complex<double>(re, im);
        }
        return std::complex<double>(NAN, NAN);
    };
    const std::complex<double> y21 = current(0, 27 + 11), y12 = current(1, 14);
    EXPECT_LT(std::abs(y21 - y12), 1e-3 * std::abs(y12)) << y21 << " " << y12;
    // One table, written by the execution that drives the last port, with one row.
    const std::string table = tail_after(run.listing, "ISOLATION DATA");
    EXPECT_EQ(run.listing.find("ISOLATION DATA"), run.listing.rfind("ISOLATION DATA"));
    EXPECT_LT(row_after(table, "(DB)", 0).at(6), 0);
}

TEST(Networks, NetworkLossIsTheShareTheRadiationMisses) {
    // Networks between the fed dipole and a parasitic one: the average gain of the lossless
    // wires is the efficiency of the power budget, 1 through a lossless line.
    const std::string wires =
        "GW 1 9 0. 0. -0.25 0. 0. 0.25 0.001\nGW 2 9 0.4 0. -0.25 0.4 0. 0.25 0.001\nGE 0\nFR 0 1 0 0 "
        "299.7925 0.\n"
        "EX 0 1 5 0 1. 0.\n";
    const std::string pattern = "RP 0 37 37 1001 0. 0. 5. 10.\nEN\n";
    struct Case {
        const char* name;
        const char* card;
        bool lossy;
    };
    const Case cases[] = {
        {"lossy two-port", "NT 1 5 2 5 0.004 0.001 -0.002 0. 0.004 0.001\n", true},
        {"straight line", "TL 1 5 2 5 75. 0.3 0. 0. 0. 0.\n", false},
        {"crossed line of centre distance", "TL 1 5 2 5 -50. 0. 0. 0. 0. 0.\n", false},
        {"line with a resistive shunt", "TL 1 5 2 5 50. 0.2 0. 0. 0.01 0.\n", true},
    };
    for (const Case& c : cases) {
        const SweepRun run = run_reference_deck(wires + c.card + pattern);
        ASSERT_EQ(run.status, 0) << c.name << run.listing;
        EXPECT_NE(run.listing.find("NETWORK DATA"), std::string::npos) << c.name;
        const double efficiency = number_after(run.listing, "EFFICIENCY    =") / 100;
        if (c.lossy) {
            EXPECT_LT(efficiency, 0.98) << c.name;
        } else {
            EXPECT_NEAR(efficiency, 1.0, 1e-3) << c.name;
        }
        EXPECT_NEAR(number_after(run.listing, "AVERAGE POWER GAIN:"), efficiency, 0.01 * efficiency)
            << c.name;
    }
}

TEST(NearFields, FarOutTheyAgreeWithTheFarField) {
    // 40 wavelengths out on the x axis: Ez of the near field against E(theta) at that range.
    const SweepRun run =
        run_reference_deck(kDipole + "NE 0 1 1 1 40. 0. 0. 0. 0. 0.\nRP 0 1 1 0 90. 0. 0. 0. 40.\nEN\n");
    ASSERT_EQ(run.status, 0) << run.listing;
    const std::vector<double> near =
        row_after(run.listing, "VOLTS/M  DEGREES    VOLTS/M   DEGREES     VOLTS/M  DEGREES", 0);
    const std::vector<double> far = row_after(run.listing, "DEGREES   DEGREES        DB       DB", 0);
    ASSERT_EQ(near.size(), 9u) << run.listing;
    ASSERT_GE(far.size(), 12u);
    EXPECT_NEAR(near[7], far[8], 0.01 * far[8]);
    double dphase = std::remainder(near[8] - (far[9] + 180), 360.0);  // Ez = -E(theta) on the x axis
    EXPECT_LT(std::abs(dphase), 1.0);
    // And H is E over the free-space impedance, along y.
    const SweepRun h = run_reference_deck(kDipole + "NH 0 1 1 1 40. 0. 0. 0. 0. 0.\nEN\n");
    ASSERT_EQ(h.status, 0) << h.listing;
    const std::vector<double> hrow =
        row_after(h.listing, "AMPS/M  DEGREES      AMPS/M  DEGREES      AMPS/M  DEGREES", 0);
    ASSERT_EQ(hrow.size(), 9u) << h.listing;
    EXPECT_NEAR(hrow[5], near[7] / 376.73, 0.01 * hrow[5]);
    EXPECT_LT(hrow[7], 1e-3 * hrow[5]);
}

TEST(Coupling, DrivingPointAdmittancesAreNearlySymmetric) {
    // The asymmetry check solves once per port; for two fine dipoles the relative asymmetry
    // of their admittance matrix is at the model's discretisation level.
    const std::string deck =
        "GW 1 27 0. 0. -0.25 0. 0. 0.25 0.001\nGW 2 21 0.3 0.1 -0.1944444 0.3 0.1 0.1944444 "
        "0.001\nGE 0\nFR 0 1 0 0 299.7925 0.\nEX 0 1 14 10 1. 0.\nEX 0 2 11 10 1. 0.\nXQ\nEN\n";
    const SweepRun run = run_reference_deck(deck);
    ASSERT_EQ(run.status, 0) << run.listing;
    const double largest = number_after(run.listing, "MATRIX IS");
    EXPECT_LT(largest, 1e-3);
    EXPECT_NE(run.listing.find("FOR SEGMENTS 38 AND 14"), std::string::npos);
}

TEST(ChargeDensities, AddUpToNoNetCharge) {
    const SweepRun run = run_reference_deck(kDipole + "PQ 0 0 0 0\nXQ\nEN\n");
    ASSERT_EQ(run.status, 0) << run.listing;
    std::string table = tail_after(run.listing, "CHARGE DENSITIES");
    table = table.substr(0, table.find("POWER BUDGET"));
    std::complex<double> total = 0;
    double scale = 0;
    int rows = 0;
    for (const std::string& l : split_lines(table)) {
        int seg = 0, tag = 0;
        double x, y, z, len, re, im;
        if (std::sscanf(l.c_str(), "%d %d %lf %lf %lf %lf %lf %lf", &seg, &tag, &x, &y, &z, &len, &re, &im) !=
            8)
            continue;
        total += std::complex<double>(re, im) * len;
        scale += std::abs(std::complex<double>(re, im)) * len;
        ++rows;
    }
    EXPECT_EQ(rows, 9);
    // A centre-fed dipole carries opposite charges on its two halves.
    EXPECT_GT(scale, 0);
    EXPECT_LT(std::abs(total), 1e-3 * scale);
}

TEST(Patterns, FieldNearTheGroundJoinsTheFarFieldHighUp) {
    // 1000 m out and 300 m up over a lossy ground (wavelength 1 m) the space wave dominates:
    // the near-ground table (Norton space and ground wave) and the far field at that range
    // and elevation agree.
    const std::string deck =
        "GW 1 12 0. 0. 0.25 0. 0. 0.75 0.001\nGE 0\nGN 0 0 0 0 13. 0.005\nEX 0 1 6 0 1. 0.\nFR 0 1 0 0 "
        "299.7925 0.\n"
        "RP 1 1 1 0 300. 0. 0. 0. 1000.\nRP 0 1 1 0 73.300756 0. 0. 0. 1044.030651\nEN\n";
    const SweepRun run = run_reference_deck(deck);
    ASSERT_EQ(run.status, 0) << run.listing;
    const std::vector<double> near =
        row_after(run.listing, "METERS DEGREES    METERS      VOLTS/M DEGREES", 0);
    const std::vector<double> far = row_after(run.listing, "DEGREES   DEGREES        DB       DB", 0);
    ASSERT_EQ(near.size(), 9u) << run.listing;
    ASSERT_GE(far.size(), 12u);
    EXPECT_NEAR(near[3], far[8], 2e-3 * far[8]);
    EXPECT_NEAR(near[4], far[9], 0.5);
    EXPECT_LT(near[7], 1e-2 * near[3]);  // little radial field
}

TEST(Patterns, CliffOfTheSameGroundChangesNothing) {
    // A second medium equal to the first at depth 0: linear and circular cliffs reflect as
    // the plain ground does, and the rows are those of the plain pattern.
    const std::string head =
        "GW 1 9 0. 0. 0.3 0. 0. 0.8 0.001\nGE 0\nGN 0 0 0 0 13. 0.005\nFR 0 1 0 0 299.7925 0.\n"
        "EX 0 1 5 0 1. 0.\nGD 0 0 0 0 13. 0.005 2. 0.\n";
    const std::string grid = " 10 4 1000 0. 0. 9. 90.\nEN\n";
    const std::string plain = pattern_rows(run_reference_deck(head + "RP 0" + grid).listing);
    ASSERT_FALSE(plain.empty());
    for (const char* mode : {"RP 2", "RP 3"}) {
        const SweepRun cliff = run_reference_deck(head + mode + grid);
        ASSERT_EQ(cliff.status, 0) << mode << cliff.listing;
        EXPECT_NE(cliff.listing.find("CLIFF"), std::string::npos) << mode;
        EXPECT_EQ(pattern_rows(cliff.listing), plain) << mode;
    }
}

TEST(PlaneWave, DipoleReceivesBothCircularSensesAlike) {
    // A straight wire sees only the field along it. Broadside, with eta 45 degrees, a wave
    // of axial ratio 1 puts sqrt(2) times the linear wave's field along the wire, in either
    // sense.
    const auto current = [](const char* type) {
        const std::string deck = "GW 1 9 0. 0. -0.25 0. 0. 0.25 0.001\nGE 0\nFR 0 1 0 0 299.7925 0.\nEX " +
                                 std::string(type) + " 1 1 0 90. 0. 45. 0. 0. 1.\nXQ\nEN\n";
        const SweepRun run = run_reference_deck(deck);
        EXPECT_EQ(run.status, 0) << run.listing;
        return row_after(run.listing, "No:  No:       X         Y         Z      LENGTH", 4).at(8);
    };
    const double right = current("2"), left = current("3"), linear = current("1");
    EXPECT_EQ(right, left);
    EXPECT_NEAR(right, std::sqrt(2.0) * linear, 1e-3 * right);
}

}  // namespace
}  // namespace solver_test
