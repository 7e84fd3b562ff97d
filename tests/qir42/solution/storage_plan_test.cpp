// Storage planning: the five cases and their blocking from a table, the listing lines,
// the symmetry matrices, the storage and symmetry errors, and plans whose counts
// overflow 32 bits.
#include "qir42/solution/storage_plan.hpp"

#include <gtest/gtest.h>

#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {
namespace {

// Each row gives the dimensions and storage limit, then the expected case, block layout and exact
// listing; the layout of submatrix partitions is checked through the listing text alone.
TEST(StoragePlan, CasesAndBlocking) {
    struct Case {
        // ncol / nrow is the number of symmetric sections: 10 and 40 make four.
        int nrow, ncol;
        std::int64_t limit, reserve;
        int ipsym;
        int icase;
        std::int64_t imat;
        int blocks, per_block, last;
        std::vector<std::string> lines;
    };
    // Without symmetry, columns per block are limit div (2 ncol), since two blocks share the core:
    // 10100 div 202 = 50, and 101 = 2*50 + 1 leaves a last block of one column. With symmetry they
    // are limit div ncol: 300 div 40 = 7, so 10 columns split into 7 + 3. For 20 by 80, 300 div 80
    // = 3 gives seven file blocks, and the 20 by 20 submatrix, 400 elements, is partitioned again
    // by 300 div 40 = 7 columns. One reserved element is enough to send the 100 by 100 matrix to
    // file.
    const Case cases[] = {
        {100, 100, 10000, 0, 0, 1, 10000, 1, 100, 100, {}},
        {100,
         100,
         10000,
         1,
         0,
         3,
         5000,
         2,
         50,
         50,
         {"", "",
          " MATRIX FILE STORAGE -  NO. BLOCKS=    2 COLUMNS PER BLOCK=   50 COLUMNS IN LAST BLOCK=   50"}},
        {101,
         101,
         10100,
         0,
         0,
         3,
         101 * 50,
         3,
         50,
         1,
         {"", "",
          " MATRIX FILE STORAGE -  NO. BLOCKS=    3 COLUMNS PER BLOCK=   50 COLUMNS IN LAST BLOCK=    1"}},
        {10,
         40,
         300,
         0,
         1,
         4,
         100,
         2,
         7,
         3,
         {"", "",
          " MATRIX FILE STORAGE -  NO. BLOCKS=    2 COLUMNS PER BLOCK=    7 COLUMNS IN LAST BLOCK=    3",
          " SUBMATRICES FIT IN CORE"}},
        {10, 40, 400, 0, -1, 2, 400, 1, 10, 10, {}},
        {20,
         80,
         300,
         0,
         1,
         5,
         20 * 7,
         7,
         3,
         2,
         {"", "",
          " MATRIX FILE STORAGE -  NO. BLOCKS=    7 COLUMNS PER BLOCK=    3 COLUMNS IN LAST BLOCK=    2",
          " SUBMATRIX PARTITIONING -  NO. BLOCKS=    3 COLUMNS PER BLOCK=    7 COLUMNS IN LAST BLOCK=    6"}},
        // 50000^2 wraps in 32 bits; it must go to file, not pass as fitting in core.
        {50000,
         50000,
         56250000,
         0,
         0,
         3,
         50000LL * 562,
         89,
         562,
         50000 - 88 * 562,
         {"", "",
          " MATRIX FILE STORAGE -  NO. BLOCKS=   89 COLUMNS PER BLOCK=  562 COLUMNS IN LAST BLOCK=  544"}},
    };
    for (const Case& c : cases) {
        testing::ListingCapture listing;
        // matpar is global; clearing it keeps the result of one row from passing for that of the
        // next.
        matpar = {};
        // The plan alone: the 50000-unknown case needs 40 GB of scratch files, and
        // whether the disk of the machine running the test holds them is not the point.
        plan_matrix_storage(c.nrow, c.ncol, c.limit, c.reserve, c.ipsym);
        EXPECT_EQ(matpar.ICASE, c.icase) << c.nrow << " " << c.limit;
        EXPECT_EQ(matpar.IMAT, c.imat) << c.nrow << " " << c.limit;
        EXPECT_EQ(matpar.file_blocks, c.blocks) << c.nrow;
        EXPECT_EQ(matpar.cols_per_block, c.per_block) << c.nrow;
        EXPECT_EQ(matpar.cols_last_block, c.last) << c.nrow;
        EXPECT_EQ(listing.lines(), c.lines) << c.nrow;
        // Whatever the case, the part of the matrix held in core must fit in what the reserve
        // leaves.
        EXPECT_LE(matpar.IMAT, c.limit - c.reserve);
    }
}

TEST(StoragePlan, SymmetryMatrices) {
    testing::ListingCapture listing;
    // Four sections by rotation: entry (i, k) is exp(2 pi j (i-1)(k-1) / 4), so (2,2) is j, (2,3)
    // is -1, (2,4) is -j, and (3,3) has gone round a full turn to 1.
    fblock(10, 40, 1000, 0, -1);
    const auto& s = symmetry_mod.ssx;
    const complex j(0.0, 1.0);
    EXPECT_LT(std::abs(s(2, 2) - j), 1e-12);
    EXPECT_LT(std::abs(s(2, 3) + 1.0), 1e-12);
    EXPECT_LT(std::abs(s(2, 4) + j), 1e-12);
    EXPECT_LT(std::abs(s(3, 3) - 1.0), 1e-12);
    EXPECT_LT(std::abs(s(4, 2) - s(2, 4)), 1e-15);

    // 40 / 5 = 8 sections, that is three symmetry planes, since each plane doubles the count.
    fblock(5, 40, 1000, 0, 1);
    // Sylvester doubling: entry (i, j) = (-1)^popcount((i-1) & (j-1)).
    for (int i = 1; i <= 8; ++i)
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(symmetry_mod.ssx(i, k),
                      complex(__builtin_popcount((i - 1) & (k - 1)) % 2 ? -1.0 : 1.0));
    EXPECT_THROW(fblock(5, 30, 1000, 0, 1), stop_run);  // K = 6 with plane symmetry
}

TEST(StoragePlan, Errors) {
    struct Case {
        int nrow, ncol;
        std::int64_t limit;
        std::string last_line;
    };
    // 45 is no multiple of 10, and this must be reported both when the 450 elements fit the limit
    // and when they do not. The other two rows cannot hold the least that is needed: two columns
    // of 100 in 150 elements, or one column of 400 in 300.
    const Case cases[] = {
        {10, 45, 1000, " FBLOCK: SYMMETRY ERROR - NROW,NCOL=   10   45"},
        {10, 45, 300, " FBLOCK: SYMMETRY ERROR - NROW,NCOL=   10   45"},
        {100, 100, 150, " FBLOCK: ERROR - INSUFFICIENT STORAGE FOR MATRIX  100  100"},
        {100, 400, 300, " FBLOCK: ERROR - INSUFFICIENT STORAGE FOR MATRIX  100  400"},
    };
    for (const Case& c : cases) {
        testing::ListingCapture listing;
        EXPECT_THROW(fblock(c.nrow, c.ncol, c.limit, 0, 1), stop_run);
        ASSERT_FALSE(listing.lines().empty());
        // Only the last line is compared, so lines printed before the stop do not matter.
        EXPECT_EQ(listing.lines().back(), c.last_line);
    }
}

TEST(StoragePlan, NgfPartsInCoreAndOnFile) {
    {
        testing::ListingCapture listing;
        matpar = {};
        matpar.IMAT = 400;
        matpar.ICASE = 1;
        int b, c, d, w;
        // 10000 - 400 elements are free and the three parts need (20 + 20 + 5) * 5 = 225, so all
        // stay in core. Positions count from 1: B starts right after the 400 elements in use, and
        // B and C take 20 * 5 = 100 each.
        fbngf(20, 5, 10000, b, c, d, w);
        EXPECT_EQ(matpar.ICASX, 1);
        EXPECT_EQ(w, 401);
        EXPECT_EQ(b, 401);
        EXPECT_EQ(c, 501);
        EXPECT_EQ(d, 601);
        EXPECT_EQ(listing.lines(),
                  (std::vector<std::string>{"", "", " N.G.F. - NUMBER OF NEW UNKNOWNS IS   5"}));
    }
    {
        testing::ListingCapture listing;
        matpar = {};
        matpar.IMAT = 400;
        matpar.ICASE = 1;
        int b, c, d, w;
        fbngf(20, 10, 600, b, c, d, w);  // F = 200 < T = 500
        EXPECT_EQ(matpar.ICASX, 3);
        EXPECT_EQ(matpar.new_per_block, 4);  // min(200 div 50, 200 div 20)
        EXPECT_EQ(matpar.new_blocks, 3);
        // 10 new unknowns in blocks of 4 split into 4 + 4 + 2.
        EXPECT_EQ(matpar.new_last_block, 2);
        // The 80 taken off is one block of 4 columns with 20 elements each.
        EXPECT_EQ(matpar.b_rows_per_block, 12);  // (200 - 80) div 10
        EXPECT_EQ(listing.lines().size(), 6u);
    }
    {
        testing::ListingCapture listing;
        matpar = {};
        matpar.IMAT = 400;
        matpar.ICASE = 1;
        int b, c, d, w;
        // Only 20 elements are free, less than the 50 that a single new unknown needs, so not even
        // one column per block is possible.
        EXPECT_THROW(fbngf(20, 10, 420, b, c, d, w), stop_run);
        // rfind with position 0 tests for a prefix; what follows the semicolon is left unchecked.
        EXPECT_EQ(
            listing.lines().back().rfind(" FBNGF: ERROR - INSUFFICIENT STORAGE FOR INTERACTION MATRICES;", 0),
            0u);
    }
}

}  // namespace
}  // namespace qir42
