// Grid counts and branch-cut height limits of the GN3 tables: the limit solvers on a
// split evaluator whose part ratio is known in closed form, the early regular decision
// close to the source, and the counts of a real table, which must be the first odd count
// whose sample lines meet the tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gn3_ground.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

// Second part over first part = crossing / x in the coordinate the solver moves (rho
// or zz): it falls below 1 beyond x = crossing. Quantity 4 is 0/0, which the ratio must
// skip rather than let a not-a-number decide.
double g_crossing = 1.0;
bool g_moves_height = false;
void falling_ratio(double rho, double zz, double, int, complex* a, complex* b) {
    const double x = g_moves_height ? zz : rho;
    for (int k = 0; k < 10; ++k) {
        a[k] = 1.0;
        b[k] = g_crossing / x;
    }
    a[3] = 0.0;
    b[3] = 0.0;
}

TEST(GridLimitSolvers, RadiusWhereTheSecondPartFallsBelowTheTolerance) {
    g_moves_height = false;
    struct row {
        double crossing, expected_low, expected_high;
    };
    // Range [0.05, 3], search started at 0.2: at once, after widening, beyond reach. The
    // result is the last midpoint, within the final bracket (1 % of the first step).
    const double w = 0.01 * 0.15 + 1e-12;
    const row rows[] = {{0.01, 0.05, 0.05},
                        {0.3, 0.3 - w, 0.3 + w},
                        {0.8, 0.8 - w, 0.8 + w},
                        {2.5, 2.5 - w, 2.5 + w},
                        {5.0, 3.0, 3.0}};
    for (const row& r : rows) {
        g_crossing = r.crossing;
        double rho = -1.0;
        solvebcehrh(falling_ratio, 0.1, 0.2, 0.05, 0.2, 3.0, 1.0, rho);
        EXPECT_GE(rho, r.expected_low) << r.crossing;
        EXPECT_LE(rho, r.expected_high) << r.crossing;
    }
}

TEST(GridLimitSolvers, HeightWhereTheSecondPartFallsBelowTheTolerance) {
    g_moves_height = true;
    struct row {
        double crossing;
        int found;
        double expected_low, expected_high;
    };
    const row rows[] = {{0.001, 0, 0.01, 0.01},  // below the tolerance at the bottom
                        {0.05, 1, 0.05, 0.05 + 0.01 * 1.49 + 1e-12},
                        {0.4, 1, 0.4, 0.4 + 0.01 * 1.49 + 1e-12},
                        {1.2, 1, 1.2, 1.2 + 0.01 * 1.49 + 1e-12},
                        {2.0, 0, 0.0, 1.5}};  // above the largest height: not found
    for (const row& r : rows) {
        g_crossing = r.crossing;
        double zz = 0.1;
        int found = -1;
        solvebcehzz(falling_ratio, 0.5, 0.2, 0.01, 1.5, 1.0, zz, found);
        EXPECT_EQ(found, r.found) << r.crossing;
        EXPECT_GE(zz, r.expected_low) << r.crossing;
        EXPECT_LE(zz, r.expected_high) << r.crossing;
    }
}

// A ground barely denser than the upper medium: the two cuts' parts do not separate
// within the bands, so a branch-cut table is regular from the start, partner included.
TEST(GridCounts, CloseToTheSourceABranchCutTableIsRegular) {
    testing::gn3_media(complex(1.5, 0.0));
    setgndeh();
    const ehground_tables_module& t = ehground_tables;
    double zz1 = t.zztabmin(2, 1), zz2 = t.zztabmax(2, 1);
    int nrh = 0, nzz = 0, nzp = 0, type = 3, next = 3;
    sehtablimtbc(t.rhtabmin(2), t.rhtabmax(2), zz1, zz2, t.zptabmin(2, 1), t.zptabmax(2, 1), 1, t.ivrha(2, 1),
                 t.ivzza(2, 1), t.ivzpa(2, 1), nrh, nzz, nzp, type, next);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(zz2, t.zztabmax(2, 1));
}

// The first branch-cut table of each half-family over a lossy and a lossless ground:
// its height limit may come down but never rises above the table's range, a regular
// table makes its partner regular, and a branch-cut table gets odd counts up to 29.
TEST(GridCounts, BranchCutTablesKeepTheirHeightInRange) {
    for (const complex eps : {complex(13.0, -8.99), complex(4.0, 0.0)}) {
        testing::gn3_media(eps);
        setgndeh();
        const ehground_tables_module& t = ehground_tables;
        for (int i = 2; i <= 4; ++i) {
            for (int j = 1; j <= 2; ++j) {
                const double zz1_in = t.zztabmin(i, j), zz2_in = t.zztabmax(i, j);
                double zz1 = zz1_in, zz2 = zz2_in;
                int nrh = 0, nzz = 0, nzp = 0, type = 3, next = 0;
                sehtablimtbc(t.rhtabmin(i), t.rhtabmax(i), zz1, zz2, t.zptabmin(i, j), t.zptabmax(i, j), 1,
                             t.ivrha(i, j), t.ivzza(i, j), t.ivzpa(i, j), nrh, nzz, nzp, type, next);
                const std::string table = std::to_string(10 * i + j) + " over " + std::to_string(eps.real());
                EXPECT_EQ(zz1, zz1_in) << table;
                EXPECT_LE(zz2, zz2_in) << table;
                EXPECT_GT(zz2, zz1) << table;
                ASSERT_TRUE(type == 2 || type == 3) << table;
                EXPECT_TRUE(next == 2 || next == 3) << table;
                if (type == 2) {
                    EXPECT_EQ(next, 2) << table;
                    continue;
                }
                for (int n : {nrh, nzz, nzp}) {
                    EXPECT_GE(n, 5) << table;
                    EXPECT_LE(n, 29) << table;
                    EXPECT_EQ(n % 2, 1) << table;
                }
            }
        }
    }
}

// The counts of a regular table are the first odd counts whose sample lines meet the
// tolerance: the count found passes and the one below it does not.
TEST(GridCounts, RegularTableCountsAreTheFirstThatPass) {
    testing::gn3_ground();
    const ehground_tables_module& t = ehground_tables;
    const int i = 1, j = 2;
    const double rh1 = t.rhtabmin(i), rh2 = t.rhtabmax(i);
    const double zz1 = t.zztabmin(i, j), zz2 = t.zztabmax(i, j), zp1 = t.zptabmin(i, j),
                 zp2 = t.zptabmax(i, j);
    int nrh = 0, nzz = 0, nzp = 0;
    sehtablimt(rh1, rh2, zz1, zz2, zp1, zp2, t.ivrha(i, j), t.ivzza(i, j), t.ivzpa(i, j), nrh, nzz, nzp);
    for (int n : {nrh, nzz, nzp}) {
        EXPECT_GE(n, 5);
        EXPECT_LE(n, 29);
        EXPECT_EQ(n % 2, 1);
    }
    const double shallow = static_cast<double>(-2.4f);
    const double rho0 =
        std::max(rh1, std::min(static_cast<double>(0.001f) * rh2, static_cast<double>(1e-6f)));
    auto zp_line = [&](int n) {
        std::array<double, 12> err{};
        sehintrperrt(rho0, zz1, zp1, zp1, zp2, n, t.ivzpa(i, j), 3, err.data());
        return *std::max_element(err.begin(), err.end());
    };
    if (nzp < 29) {
        EXPECT_LT(zp_line(nzp), shallow);
    }
    if (nzp > 5) {
        EXPECT_GE(zp_line(nzp - 2), shallow);
    }
}

}  // namespace
}  // namespace qir42
