// Whole decks over the Sommerfeld ground through the entries of both builds: a deck run
// again (in either build) takes its grids from the process cache and lists the same; a very
// conductive ground gives the perfect ground's impedance, near fields and near-ground
// pattern; grids that cannot be computed end the run with -6 and leave the process going;
// and Sommerfeld runs side by side on two threads do not disturb each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "listing_figures.hpp"
#include "scratch_files.hpp"
#include "solver/shared/ground_grid_cache.hpp"
#include "solver/solver_entry.hpp"

namespace {

struct Build {
    const char* name;
    int (*run)(const char*, const char*, long);
};

const Build kBuilds[] = {{"double", qir2c::dbl::solver_run}, {"extended", qir2c::ext::solver_run}};

using solver_test::read_file;
using solver_test::ScratchDir;
using solver_test::write_file;

// The listing without its timing figures, the only parts that may differ between runs.
std::string without_timings(const std::string& listing) {
    const std::string t = solver_test::replace_figures(listing, "TOTAL RUN TIME: ", " msec", "RUN TIME");
    const std::string fill = solver_test::replace_figures(t, "FILL= ", " msec", "FILL");
    return solver_test::replace_figures(fill, "  FACTOR: ", " msec", " FACTOR");
}

// A horizontal and a vertical wire low over the ground card `ground`: a current-slope source
// (whose excitation evaluates the point field of every segment), near electric fields close
// to both wires, a far-field pattern and a near-ground pattern at 30 wavelengths.
std::string two_wire_deck(const std::string& ground) {
    return "CM two wires over a ground\nCE\n"
           "GW 1 9 0 -0.25 0.15 0 0.25 0.15 0.001\n"
           "GW 2 7 0.3 0 0.05 0.3 0 0.45 0.001\n"
           "GE 1\n" +
           ground +
           "\nEX 5 1 5 0 1\nFR 0 1 0 0 299.7925\n"
           "NE 0 1 1 3 0.1 0.1 0.05 0 0 0.2\n"
           "RP 0 4 1 1000 0 0 20 0\n"
           "RP 1 3 1 0 0.5 0 2 0 30\n"
           "EN\n";
}

// Numbers of the `count` rows following the first line that contains `heading`.
std::vector<std::vector<double>> rows_after(const std::string& listing, const std::string& heading,
                                            int count) {
    std::vector<std::vector<double>> rows;
    std::size_t at = listing.find(heading);
    if (at == std::string::npos) return rows;
    at = listing.find('\n', at);
    for (int r = 0; r < count && at != std::string::npos; ++r) {
        const std::size_t end = listing.find('\n', at + 1);
        std::istringstream line(listing.substr(at + 1, end - at - 1));
        std::vector<double> values;  // words (the polarization sense) are left out
        std::string word;
        while (line >> word) {
            char* end = nullptr;
            const double v = std::strtod(word.c_str(), &end);
            if (end != word.c_str() && *end == '\0') values.push_back(v);
        }
        rows.push_back(values);
        at = end;
    }
    return rows;
}

int run_deck(const Build& b, const ScratchDir& dir, const std::string& deck, const std::string& name) {
    write_file(dir.file(name + ".deck"), deck);
    return b.run(dir.file(name + ".deck").c_str(), dir.file(name + ".txt").c_str(), 1);
}

TEST(SommerfeldDeck, RunAgainTakesTheCachedGridsInEitherBuildAndListsTheSame) {
    ScratchDir dir;
    // A ground no other case uses, so that the first run computes its grids.
    const std::string deck = two_wire_deck("GN 2 0 0 0 11.25 0.0071");
    const qir2c::GroundGridCache& cache = qir2c::process_ground_grid_cache();
    const int slot = cache.next_slot();
    ASSERT_EQ(run_deck(kBuilds[0], dir, deck, "first"), 0);
    EXPECT_EQ(cache.next_slot(), (slot + 1) % qir2c::GroundGridCache::kSlotCount);
    ASSERT_TRUE(cache.slot_key(slot).has_value());
    EXPECT_EQ(cache.slot_key(slot)->relative_permittivity, 11.25);
    EXPECT_EQ(cache.slot_key(slot)->conductivity, 0.0071);

    const std::string first = read_file(dir.file("first.txt"));
    ASSERT_NE(first.find("FINITE GROUND - SOMMERFELD SOLUTION"), std::string::npos);
    ASSERT_EQ(run_deck(kBuilds[0], dir, deck, "second"), 0);
    EXPECT_EQ(without_timings(read_file(dir.file("second.txt"))), without_timings(first));

    // The extended build is served the same grids: nothing new enters the cache, and its
    // impedance agrees with the double build's to the listed digits' last place.
    ASSERT_EQ(run_deck(kBuilds[1], dir, deck, "extended"), 0);
    EXPECT_EQ(cache.next_slot(), (slot + 1) % qir2c::GroundGridCache::kSlotCount);
    const auto zd = rows_after(first, "(WATTS)", 1);
    const auto ze = rows_after(read_file(dir.file("extended.txt")), "(WATTS)", 1);
    ASSERT_EQ(zd.size(), 1u);
    ASSERT_EQ(ze.size(), 1u);
    ASSERT_GE(zd[0].size(), 8u);
    ASSERT_EQ(ze[0].size(), zd[0].size());
    for (std::size_t c = 6; c < 8; ++c) EXPECT_NEAR(ze[0][c], zd[0][c], 1e-3 * std::abs(zd[0][c]) + 1e-3);
}

TEST(SommerfeldDeck, VeryConductiveGroundGivesThePerfectGroundsFields) {
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        ASSERT_EQ(run_deck(b, dir, two_wire_deck("GN 2 0 0 0 10 1e5"), "sommerfeld"), 0) << b.name;
        ASSERT_EQ(run_deck(b, dir, two_wire_deck("GN 1"), "perfect"), 0) << b.name;
        const std::string s = read_file(dir.file("sommerfeld.txt"));
        const std::string p = read_file(dir.file("perfect.txt"));
        struct Table {
            const char* heading;
            int rows;
            std::vector<std::size_t> magnitudes;  // columns compared
        };
        const Table tables[] = {
            {"(WATTS)", 1, {6, 7}},                              // input impedance of the slope source
            {"METERS    METERS    METERS", 3, {3, 5, 7}},        // near E field magnitudes
            {"DEGREES        DB       DB       DB", 4, {3, 4}},  // horizontal and total gain, dB
            {"METERS DEGREES    METERS", 3, {3, 5}},             // near-ground E(theta), E(phi)
        };
        for (const Table& t : tables) {
            const auto rs = rows_after(s, t.heading, t.rows);
            const auto rp = rows_after(p, t.heading, t.rows);
            ASSERT_EQ(rs.size(), static_cast<std::size_t>(t.rows)) << b.name << t.heading;
            ASSERT_EQ(rp.size(), rs.size());
            for (std::size_t r = 0; r < rs.size(); ++r) {
                for (const std::size_t c : t.magnitudes) {
                    ASSERT_LT(c, rs[r].size()) << t.heading;
                    ASSERT_EQ(rs[r].size(), rp[r].size()) << t.heading;
                    EXPECT_NEAR(rs[r][c], rp[r][c], 0.01 * std::abs(rp[r][c]) + 0.02)
                        << b.name << " " << t.heading << " row " << r << " column " << c;
                }
            }
        }
        // The near-ground table of the conductive ground has the ground wave's radial field,
        // which the perfect ground's space wave leaves at zero.
        EXPECT_GT(rows_after(s, "METERS DEGREES    METERS", 1)[0][7], 0);
        EXPECT_EQ(rows_after(p, "METERS DEGREES    METERS", 1)[0][7], 0);
    }
}

TEST(SommerfeldDeck, NearFieldOnAWireOverLossyGroundMeetsTheBoundaryCondition) {
    // The solution makes the tangential field vanish at the segment centres, with the exact
    // ground correction in the matrix. The near field at the unfed segments' centres must then
    // vanish too, which it does only when the point field adds the same correction (without
    // it the tangential field there is of the order of 1 V/m against 18 V/m across the gap).
    const std::string deck =
        "CM horizontal wire low over lossy ground\nCE\n"
        "GW 1 9 0 -0.25 0.05 0 0.25 0.05 0.001\nGE 1\nGN 2 0 0 0 4 0.001\n"
        "EX 0 1 5 0 1\nFR 0 1 0 0 299.7925\n"
        "NE 0 1 4 1 0 -0.2222222 0.05 0 0.0555556 0\nEN\n";
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        ASSERT_EQ(run_deck(b, dir, deck, "wire"), 0) << b.name;
        const auto rows = rows_after(read_file(dir.file("wire.txt")), "METERS    METERS    METERS", 4);
        ASSERT_EQ(rows.size(), 4u) << b.name;
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 9u);
            EXPECT_LT(row[5], 0.01) << b.name << " |Ey| at y = " << row[1];
            EXPECT_GT(row[7], 0.1) << b.name << " |Ez| at y = " << row[1];  // the normal field is not
        }
    }
}

TEST(SommerfeldDeck, NearGroundPatternIsTheSpaceWaveAloftAndTheSurfaceWaveAtGrazing) {
    // A vertical dipole over lossy ground. At 45 degrees elevation 424 wavelengths out the
    // near-ground field is the far-field pattern's reflected space wave at that range (the
    // ground wave's near-zone terms fall off as 1/kR: 2% at 42 wavelengths); on the
    // ground itself that space wave cancels (the reflection coefficient is -1 at grazing) and
    // what is left is the Norton surface wave.
    const std::string deck =
        "CM vertical dipole over lossy ground\nCE\n"
        "GW 1 7 0 0 0.05 0 0 0.55 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
        "EX 0 1 4 0 1\nFR 0 1 0 0 299.7925\n"
        "RP 0 2 1 0 45 0 45 0 424.26407\n"
        "RP 1 2 1 0 0 0 300 0 300\nEN\n";
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        ASSERT_EQ(run_deck(b, dir, deck, "vertical"), 0) << b.name;
        const std::string listing = read_file(dir.file("vertical.txt"));
        const auto far = rows_after(listing, "DEGREES        DB       DB       DB", 2);
        const auto near = rows_after(listing, "METERS DEGREES    METERS", 2);
        ASSERT_EQ(far.size(), 2u) << b.name;
        ASSERT_EQ(near.size(), 2u) << b.name;
        ASSERT_GE(far[0].size(), 10u);
        ASSERT_EQ(near[1].size(), 9u);
        EXPECT_NEAR(near[1][3], far[0][7], 0.005 * far[0][7]) << b.name << " E(theta) at 45 degrees";
        EXPECT_LT(far[1][7], 1e-6 * far[0][7]) << b.name << " space wave at grazing";
        EXPECT_GT(near[0][3], 0.05 * far[0][7]) << b.name << " surface wave on the ground";
    }
}

TEST(SommerfeldDeck, SweepSplitOverFrequencyJobsListsAsOneJob) {
    // Each job gets grids of its own frequencies and point fields of its own (slope source,
    // near fields); the parent keeps the last job's ground correction for what follows.
    const std::string deck =
        "CM sweep over the Sommerfeld ground\nCE\n"
        "GW 1 9 0 -0.25 0.05 0 0.25 0.05 0.001\nGW 2 5 0.1 0 0.02 0.1 0 0.3 0.001\nGE 1\n"
        "GN 2 0 0 0 4 0.001\nEX 5 1 5 0 1\nFR 0 3 0 0 280 20\n"
        "NE 0 2 3 1 0 -0.05 0.03 0.05 0.05 0\nXQ\nNE 0 1 1 1 0.1 0 0.4 0 0 0\nEN\n";
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        write_file(dir.file("d.deck"), deck);
        ASSERT_EQ(b.run(dir.file("d.deck").c_str(), dir.file("one.txt").c_str(), 1), 0) << b.name;
        ASSERT_EQ(b.run(dir.file("d.deck").c_str(), dir.file("three.txt").c_str(), 3), 0) << b.name;
        const std::string one = read_file(dir.file("one.txt"));
        EXPECT_EQ(without_timings(read_file(dir.file("three.txt"))), without_timings(one)) << b.name;
        std::size_t tables = 0;
        for (std::size_t at = one.find("NEAR ELECTRIC FIELDS"); at != std::string::npos;
             at = one.find("NEAR ELECTRIC FIELDS", at + 1))
            ++tables;
        EXPECT_EQ(tables, 4u) << b.name;  // three frequencies, then one more at the last
    }
}

TEST(SommerfeldDeck, GridsThatCannotBeComputedReturnMinusSixAndTheProcessGoesOn) {
    for (const Build& b : kBuilds) {
        ScratchDir dir;
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_deck(b, dir, two_wire_deck("GN 2 0 0 0 -1e300 0"), "bad"), -6) << b.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "qir2c: No convergence in gshank() - aborting\n");
        EXPECT_NE(read_file(dir.file("bad.txt")).find("ANTENNA ENVIRONMENT"), std::string::npos);
        // The same process runs the next deck normally.
        EXPECT_EQ(run_deck(b, dir, two_wire_deck("GN 2 0 0 0 13 0.005"), "good"), 0) << b.name;
    }
}

TEST(SommerfeldDeck, RunsOnTwoThreadsAtOnceListAsTheyDoAlone) {
    // Different grounds in the two builds, each run repeatedly, so that grid computations,
    // cache hits and both builds' fills overlap.
    ScratchDir dir;
    const std::string decks[] = {two_wire_deck("GN 2 0 0 0 9.5 0.013"),
                                 two_wire_deck("GN 2 0 0 0 21 0.0023")};
    std::string alone[2];
    for (int d = 0; d < 2; ++d) {
        write_file(dir.file("d" + std::to_string(d)), decks[d]);
        const std::string listing = dir.file("alone" + std::to_string(d));
        ASSERT_EQ(kBuilds[d].run(dir.file("d" + std::to_string(d)).c_str(), listing.c_str(), 1), 0);
        alone[d] = without_timings(read_file(listing));
    }
    // Fresh grounds for the first parallel round: both runs compute grids at the same time.
    const std::string fresh[] = {two_wire_deck("GN 2 0 0 0 9.5 0.0131"),
                                 two_wire_deck("GN 2 0 0 0 21 0.00231")};
    int mismatches[2] = {0, 0};
    int failures[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int d = 0; d < 2; ++d) {
        threads.emplace_back([&, d] {
            const std::string tag = std::to_string(d);
            write_file(dir.file("f" + tag), fresh[d]);
            if (kBuilds[d].run(dir.file("f" + tag).c_str(), dir.file("tf" + tag).c_str(), 1) != 0)
                ++failures[d];
            for (int round = 0; round < 6; ++round) {
                const std::string listing = dir.file("t" + tag);
                if (kBuilds[d].run(dir.file("d" + tag).c_str(), listing.c_str(), 1) != 0) ++failures[d];
                if (without_timings(read_file(listing)) != alone[d]) ++mismatches[d];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(failures[d], 0) << kBuilds[d].name;
        EXPECT_EQ(mismatches[d], 0) << kBuilds[d].name;
    }
}

}  // namespace
