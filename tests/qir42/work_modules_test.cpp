// The connection, solution and ground-table work arrays: sizes, kept entries, messages.
#include "qir42/data/work_modules.hpp"

#include <gtest/gtest.h>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "tests/qir42/listing_capture.hpp"

namespace qir42 {
namespace {

using testing::capture_listing;

// Checks the allocators of the global work arrays: the sizes they derive from their arguments, the
// entries that outlive a resize, and the exact message when a request is refused. Tests write
// straight into the shared structs, so each sets the reserve or allocates the arrays it relies on
// first. capture_listing runs a call and reports both its printed text and whether it stopped, and
// allocation_ceiling_guard makes large requests fail whatever memory the machine has.
TEST(Cmarray, ReserveMustBeTheSquareOfTheDimension) {
    cmarray.iresrv = 100;
    alloc_cm(10);
    ASSERT_TRUE(cmarray.cm.allocated());
    cmarray.cm(1) = complex(7, 7);
    // This reserve is 7500 squared, while dimension 7499 needs 56235001, so the two numbers in the
    // message differ by 14999.
    cmarray.iresrv = 56250000;
    const auto refused = capture_listing([] { alloc_cm(7499); });
    EXPECT_TRUE(refused.stopped);
    EXPECT_EQ(refused.listing, "ALLOC_CM: Error - IRESRV,IRESRVX=    56250000    56235001\n");
    // Nothing was released.
    ASSERT_EQ(cmarray.cm.size(), 100);
    EXPECT_EQ(cmarray.cm(1), complex(7, 7));
    const auto again = capture_listing([] { realloc_cm(7499); });
    EXPECT_EQ(again.listing, "REALLOC_CM: Error - IRESRV,IRESRVX=    56250000    56235001\n");
    // The default reserve: 900 MB taken uninitialised, so this costs no page touches.
    const auto ok = capture_listing([] { alloc_cm(7500); });
    EXPECT_FALSE(ok.stopped);
    EXPECT_EQ(cmarray.cm.size(), 56250000);
    dealloc_cm();
    // Deallocation clears the reserve too, so iresrv must be set again before the next alloc_cm.
    EXPECT_EQ(cmarray.iresrv, 0);
    EXPECT_EQ(cmarray.maxmat, 0);
    EXPECT_FALSE(cmarray.cm.allocated());
}

TEST(Cmarray, GrowingTheMatrixKeepsItsLeadingEntries) {
    matpar.IMAT = 0;
    cmarray.iresrv = 100;
    alloc_cm(10);
    // Each entry holds its own index, so a shifted or shortened copy would show.
    for (int i = 1; i <= 100; ++i) cmarray.cm(i) = complex(i, 0);
    cmarray.iresrv = 400;
    realloc_cm(20);
    ASSERT_EQ(cmarray.cm.size(), 400);
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(cmarray.cm(i), complex(i, 0));
    // The 300 new entries are written before the shrink, which must keep the first 100 and drop
    // these.
    for (int i = 101; i <= 400; ++i) cmarray.cm(i) = complex(i, 0);
    cmarray.iresrv = 100;
    realloc_cm(10);
    ASSERT_EQ(cmarray.cm.size(), 100);
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(cmarray.cm(i), complex(i, 0));
    dealloc_cm();
}

TEST(Cmarray, PivotsTwiceOnAllocationExactlyOnGrowth) {
    alloc_ip(10);
    EXPECT_EQ(cmarray.ip.size(), 20);
    for (int i = 1; i <= 20; ++i) cmarray.ip(i) = i;
    // Allocation doubles its argument but reallocation takes it as it is, so asking for 15 shrinks
    // the 20 entries and loses the last five.
    realloc_ip(15);
    ASSERT_EQ(cmarray.ip.size(), 15);
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(cmarray.ip(i), i);
    alloc_ip(10);
    for (int i = 1; i <= 20; ++i) cmarray.ip(i) = i;
    // Only the first 20 of the 30 entries are checked, as the rest have not been written.
    realloc_ip(30);
    ASSERT_EQ(cmarray.ip.size(), 30);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(cmarray.ip(i), i);
    dealloc_ip();
    EXPECT_FALSE(cmarray.ip.allocated());
}

TEST(CrntAndJunctions, ShapesOfTheWorkArrays) {
    // A first argument of zero leaves the arrays sized by it unallocated, while cur follows the
    // second argument.
    alloc_crnt(0, 5);
    EXPECT_FALSE(crnt_mod.aix.allocated());
    EXPECT_FALSE(crnt_mod.xks.allocated());
    EXPECT_EQ(crnt_mod.cur.size(), 5);
    alloc_crnt(4, 10);
    EXPECT_EQ(crnt_mod.cix.size(), 4);

    // The matrix dimension is the product 3 * 4 = 12, with one pivot per row.
    alloc_qmat(3, 4);
    EXPECT_EQ(segj_mod.jnqdim, 12);
    EXPECT_EQ(segj_mod.nsjsol, 4);
    EXPECT_EQ(segj_mod.pmatq.rows(), 12);
    EXPECT_EQ(segj_mod.pmatq.cols(), 12);
    EXPECT_EQ(segj_mod.ipq.size(), 12);

    alloc_iscon(50);
    for (int i = 1; i <= 50; ++i) segj_mod.iscon(i) = 1000 + i;
    realloc_iscon(100);
    EXPECT_EQ(segj_mod.nscngf, 100);
    for (int i = 1; i <= 50; ++i) ASSERT_EQ(segj_mod.iscon(i), 1000 + i);

    alloc_segj(3);
    // Slot 3 is the last of the old arrays, so a copy one element short would be caught in both
    // the integer and the complex one.
    segj_mod.jco(3) = -9;
    segj_mod.bx(3) = complex(0, 9);
    realloc_segj(6);
    EXPECT_EQ(segj_mod.nsjmax, 6);
    EXPECT_EQ(segj_mod.jco(3), -9);
    EXPECT_EQ(segj_mod.bx(3), complex(0, 9));
}

TEST(CrntAndJunctions, SquaresBeyondTheAddressSpaceAreAllocationFailures) {
    struct square_case {
        // Lambdas without captures convert to plain function pointers, so each request can sit in
        // the table.
        void (*call)();
        const char* message;
    };
    // 46341 is the smallest number whose square, 2147488281, no longer fits a signed 32-bit
    // integer, so a size computed in int would wrap instead of failing cleanly.
    const square_case cases[] = {
        {[] { alloc_smat(2000000000); }, " ALLOC_SMAT: Error allocating SSX\n"},
        {[] { alloc_qmat(100000, 100000); }, " ALLOC_QMAT: Error allocating IPQ...\n"},
        {[] { alloc_qmat(46341, 46341); }, " ALLOC_QMAT: Error allocating IPQ...\n"},
        {[] { alloc_network_sol(2000000000); }, " ALLOC_NETWORK: Error allocating IPNT\n"},
    };
    for (const square_case& c : cases) {
        testing::allocation_ceiling_guard limit(std::size_t(1) << 32);
        const auto out = capture_listing(c.call);
        EXPECT_TRUE(out.stopped);
        EXPECT_EQ(out.listing, c.message);
    }
    // A network matrix too large in bytes but fine in its vectors names CMN.
    testing::allocation_ceiling_guard limit(std::size_t(1) << 30);
    // 200000 squared is 4e10 complex entries, about 640 GB, while a vector of 200000 takes only a
    // few megabytes and passes the 1 GiB ceiling.
    const auto cmn = capture_listing([] { alloc_network_sol(200000); });
    EXPECT_EQ(cmn.listing, " ALLOC_NETWORK: Error allocating CMN\n");
}

TEST(NetworkSol, SameCapacityKeepsTheFactoredNetwork) {
    alloc_network_sol(4);
    network_sol.cmn(2, 3) = complex(5, 6);
    network_sol.ipnt(4) = 3;
    network_sol.vltnet(1) = complex(1, 1);
    // Asking for the capacity already held must leave matrix, pivots and voltages alone; asking
    // for 5 below does resize.
    alloc_network_sol(4);
    EXPECT_EQ(network_sol.cmn(2, 3), complex(5, 6));
    EXPECT_EQ(network_sol.ipnt(4), 3);
    EXPECT_EQ(network_sol.vltnet(1), complex(1, 1));
    alloc_network_sol(5);
    EXPECT_EQ(network_sol.netsolmax, 5);
    EXPECT_EQ(network_sol.cmn.rows(), 5);
}

TEST(EhgroundTables, SizesTypesAndIndexArrays) {
    // The grid has 10 * 8 * 6 = 480 points. Type 3 stores 36 values and 12 indices for each,
    // giving 17280 and 5760.
    alloc_ehgnd_tabb2(10, 8, 6, 3);
    EXPECT_EQ(ehground_tables.sitb2.size(), 17280);
    EXPECT_EQ(ehground_tables.indxtbcb2.size(), 5760);
    EXPECT_EQ(ehground_tables.nrha(2, 2), 10);
    EXPECT_EQ(ehground_tables.nzza(2, 2), 8);
    EXPECT_EQ(ehground_tables.nzpa(2, 2), 6);
    EXPECT_EQ(ehground_tables.itabtype(2, 2), 3);
    // Type 2 stores 12 values per point, again 5760, and cuts the index array to a single element.
    alloc_ehgnd_tabb2(10, 8, 6, 2);
    EXPECT_EQ(ehground_tables.sitb2.size(), 5760);
    EXPECT_EQ(ehground_tables.indxtbcb2.size(), 1);
    EXPECT_EQ(ehground_tables.itabtype(2, 2), 2);
    alloc_ehgnd_taba1(5, 5, 5);
    EXPECT_EQ(ehground_tables.sita1.size(), 1500);
    EXPECT_EQ(ehground_tables.itabtype(1, 1), 1);
    // This call takes no type argument, yet records type 2 where the first table records type 1.
    alloc_ehgnd_taba3(5, 5, 5);
    EXPECT_EQ(ehground_tables.itabtype(1, 3), 2);
    alloc_ehgnd_tabd4(2, 3, 4, 3);
    EXPECT_EQ(ehground_tables.sitd4.size(), 36 * 24);
    EXPECT_EQ(ehground_tables.nzpa(4, 4), 4);
}

TEST(EhgroundTables, FailuresNameTheirOwnTable) {
    // The ceiling is low enough that even these small tables fail, each at its first array.
    testing::allocation_ceiling_guard limit(1000);
    EXPECT_EQ(capture_listing([] { alloc_ehgnd_taba4(5, 5, 5); }).listing,
              " ALLOC_EHGND_TABA4: Error allocating SITA4\n");
    EXPECT_EQ(capture_listing([] { alloc_ehgnd_tabc3(10, 10, 10, 2); }).listing,
              " ALLOC_EHGND_TABC3: Error allocating SITC3\n");
}

}  // namespace
}  // namespace qir42
