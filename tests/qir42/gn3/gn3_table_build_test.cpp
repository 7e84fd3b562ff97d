// GN3 table construction over one ground (eps_r 13, 5 mS/m at 299.8 MHz): what each
// family and half-family builds, the codes it records, the partner's lower height, and
// tables that return the integrals they were built from at their grid points.
#include <gtest/gtest.h>

#include <cmath>

#include "../solution/listing_capture.hpp"
#include "gn3_ground.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/ground/gn3_table_file.hpp"
#include "qir42/ground/gn3_table_records.hpp"
#include "qir42/ground/gn3_tables.hpp"

namespace qir42 {
namespace {

class Gn3TableBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        gn3_file_reset();
        gndfil.base_name = "SOMGN3D.QIR";
        gndfil.current_name = "NOFILE";  // build in memory only
        testing::gn3_ground(13.0, 0.005, 299.8);
    }
    testing::ListingCapture listing_;
};

TEST_F(Gn3TableBuild, FamiliesRecordTheirCodesAndPartnersStartWhereTheFirstEnded) {
    const auto& e = ehground_tables;
    sehtableseta();
    EXPECT_EQ(e.ialoca, 1);
    EXPECT_EQ(e.nrha(1, 1), 12);
    EXPECT_EQ(e.nzza(1, 1), 10);
    EXPECT_EQ(e.nzpa(1, 1), 10);
    EXPECT_EQ(e.itabtype(1, 1), 1);
    for (int j = 2; j <= 5; ++j) EXPECT_EQ(e.itabtype(1, j), 2);
    for (int j = 1; j <= 5; ++j) {
        for (int n : {e.nrha(1, j), e.nzza(1, j), e.nzpa(1, j)}) {
            EXPECT_GE(n, 4) << j;
            EXPECT_LE(n, 31) << j;
        }
    }
    sehtablesetc1();
    EXPECT_EQ(e.ialocc1, 1);
    EXPECT_EQ(e.zztabmin(3, 3), e.zztabmax(3, 1));
    EXPECT_EQ(e.zz1a(3, 3), e.zz2a(3, 1));
    // A first table that ends regular makes its partner regular too.
    if (e.itabtype(3, 1) == 2) {
        EXPECT_EQ(e.itabtype(3, 3), 2);
    }
    ASSERT_EQ(gn3com.written_count, 7);
    const int codes[7] = {11, 12, 13, 14, 15, 31, 33};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(gn3com.written_codes[k], codes[k]);
}

TEST_F(Gn3TableBuild, NofileBaseNameRecordsNoCodes) {
    gndfil.base_name = "NOFILE";
    sehtableseta();
    EXPECT_EQ(ehground_tables.ialoca, 1);
    EXPECT_EQ(gn3com.written_count, 0);
}

TEST_F(Gn3TableBuild, GridPointsReturnTheIntegralsTheTablesWereBuiltFrom) {
    sehtableseta();
    sehtablesetb1();
    const auto& e = ehground_tables;
    struct Node {
        int i, j, irh, izz, izp;
    };
    for (const Node n :
         {Node{1, 2, 3, 2, 4}, Node{1, 4, 5, 3, 2}, Node{2, 1, 3, 2, 2}, Node{2, 3, 4, 3, 3}}) {
        const double rho = e.rhpta(n.i, n.j, n.irh), zz = e.zzpta(n.i, n.j, n.izz),
                     zp = e.zppta(n.i, n.j, n.izp);
        complex got[5] = {};
        einterp(n.i, n.j, rho, zz, zp, got);
        // A branch-cut table holds the sum of its two parts, which agrees with the direct
        // integral to the accuracy of the integrations.
        complex f[10], a[10], b[10], want[12] = {};
        const bool branch_cut = e.itabtype(n.i, n.j) == 3;
        if (branch_cut) {
            sehevalbc(rho, zz, -zp, 0, a, b);
            for (int q = 0; q < 10; ++q) f[q] = a[q] + b[q];
        } else {
            seheval(rho, zz, -zp, 0, f);
        }
        sehconvitos(rho, zz, zp, 0, f, want);
        const int byte = branch_cut ? (*gn3_table_index(n.i, n.j))(n.irh, n.izz, n.izp, 1) : 1;
        // At the lower corner of a cell the split form, where chosen, sums the same parts.
        for (int q = 0; q < 5; ++q)
            EXPECT_NEAR(std::abs(got[q] - want[q]), 0.0, (byte == 2 ? 1e-7 : 1e-9) * std::abs(want[q]))
                << "table " << 10 * n.i + n.j << " quantity " << q + 1 << " type " << e.itabtype(n.i, n.j);
    }
}

}  // namespace
}  // namespace qir42
