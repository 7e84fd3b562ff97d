// The disk room of the out-of-core matrix: the plan's figure covers the scratch files the
// fill and the factorisation write (twice the matrix when sections are regrouped), it is
// 0 in core, and a plan the disk cannot hold is refused with both figures.
#include "qir42/solution/scratch_space.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "../listing_capture.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/scratch_files.hpp"
#include "qir42/solution/storage_plan.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

std::int64_t scratch_files_bytes() {
    std::int64_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().rfind("TAPE", 0) == 0) bytes += static_cast<std::int64_t>(e.file_size());
    return bytes;
}

TEST(ScratchSpace, ThePlanCoversTheFilesItWrites) {
    struct Case {
        int q, k, ipsym;
        std::int64_t limit;
        int icase;
    } cases[] = {
        {30, 1, 0, 100000, 1},  // in core
        {30, 1, 0, 500, 3},     // column blocks
        {15, 2, 1, 300, 4},     // sections factored in core
        {15, 4, 1, 200, 5},     // sections in column blocks
    };
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const Case& c : cases) {
        testing::ScratchDirectory dir;
        const int neq = c.q * c.k;
        matpar = {};
        const auto plan = testing::capture_listing([&] { fblock(c.q, neq, c.limit, 0, c.ipsym); });
        ASSERT_FALSE(plan.stopped) << c.icase;
        ASSERT_EQ(matpar.ICASE, c.icase);
        const std::int64_t need = scratch_bytes_needed(c.q, neq);
        const std::int64_t matrix = std::int64_t{16} * c.q * neq;
        if (c.icase <= 2) {
            EXPECT_EQ(need, 0);
            continue;
        }
        EXPECT_GE(need, c.icase == 3 ? matrix : 2 * matrix) << c.icase;
        EXPECT_LE(need, 3 * matrix) << c.icase;
        // Fill the blocks as the fill does (diagonal dominant), then factor.
        std::vector<complex> cm(static_cast<std::size_t>(std::max<std::int64_t>(c.limit, 2LL * neq * c.q)));
        std::vector<std::int32_t> ip(static_cast<std::size_t>(neq));
        const std::int64_t record = static_cast<std::int64_t>(neq) * matpar.cols_per_block;
        daopen(11, "TAPE11.QIR", "unknown", "", record);
        for (int b = 1; b <= matpar.file_blocks; ++b) {
            const int width = b < matpar.file_blocks ? matpar.cols_per_block : matpar.cols_last_block;
            for (int col = 0; col < width; ++col)
                for (int row = 0; row < neq; ++row)
                    cm[static_cast<std::size_t>(row + col * neq)] =
                        complex(u(gen), u(gen)) + (row == (b - 1) * matpar.cols_per_block + col ? 50.0 : 0.0);
            recot(cm.data(), 11, 1, record, b, "Write from CMSET");
        }
        const std::int64_t after_fill = scratch_files_bytes();
        const auto factor = testing::capture_listing([&] { factrs(c.q, neq, cm.data(), ip.data(), 11, 12); });
        ASSERT_FALSE(factor.stopped) << c.icase;
        const std::int64_t after_factor = scratch_files_bytes();
        daclose(11, true);
        daclose(12, true);
        EXPECT_GE(after_fill, matrix / 2) << c.icase;  // the files were written
        EXPECT_LE(after_fill, need) << c.icase;
        EXPECT_LE(after_factor, need) << c.icase;
    }
}

// Beside a numerical Green's function file the new parts B, C and D (and B again by
// columns when they are on file) take at least their own size on disk.
TEST(ScratchSpace, TheNewPartsBesideAGreensFunctionFileAreCovered) {
    struct Case {
        int neq, neq2;
        std::int64_t limit, imat;
        int icase, icasx;
    } cases[] = {
        {100, 10, 20000, 10000, 1, 1},
        {100, 10, 5000, 3000, 3, 2},
        {100, 10, 11000, 10000, 1, 3},
        {100, 50, 12000, 10000, 1, 4},
    };
    testing::ScratchDirectory dir;
    for (const Case& c : cases) {
        matpar = {};
        matpar.IMAT = c.imat;
        matpar.ICASE = c.icase;
        int ib11 = 0, ic11 = 0, id11 = 0, work = 0;
        const auto plan = testing::capture_listing([&] { fbngf(c.neq, c.neq2, c.limit, ib11, ic11, id11, work); });
        ASSERT_FALSE(plan.stopped) << c.icasx;
        ASSERT_EQ(matpar.ICASX, c.icasx);
        const std::int64_t need = ngf_scratch_bytes_needed(c.neq, c.neq2);
        const std::int64_t parts = std::int64_t{16} * (2 * c.neq * c.neq2 + c.neq2 * c.neq2) +
                                   (c.icasx > 2 ? std::int64_t{16} * c.neq * c.neq2 : 0);
        if (c.icasx == 1) {
            EXPECT_EQ(need, 0);
            continue;
        }
        EXPECT_GE(need, parts) << c.icasx;
        EXPECT_LE(need, 2 * parts) << c.icasx;
    }
}

TEST(ScratchSpace, APlanTheDiskCannotHoldIsRefusedWithBothFigures) {
    struct Case {
        std::int64_t need, free_bytes;
        const char* message;  // null: passes
    } cases[] = {
        {102'400'000'000, 63'828'123'456,
         " FBLOCK: ERROR - THE MATRIX SCRATCH FILES NEED 102400 MB BUT THE WORKING DIRECTORY HAS 63828 MB FREE\n"},
        {1'500'001, 1'500'000,
         " FBLOCK: ERROR - THE MATRIX SCRATCH FILES NEED 2 MB BUT THE WORKING DIRECTORY HAS 1 MB FREE\n"},
        {1'500'000, 1'500'000, nullptr},
        {0, 0, nullptr},
        {5'000'000, -1, nullptr},  // the free room is not known: the run goes on
    };
    for (const Case& c : cases) {
        const auto r = testing::capture_listing([&] { check_scratch_room("FBLOCK", c.need, c.free_bytes); });
        EXPECT_EQ(r.stopped, c.message != nullptr) << c.need << " " << c.free_bytes;
        EXPECT_EQ(r.listing, c.message ? c.message : "") << c.need << " " << c.free_bytes;
    }
}

}  // namespace
}  // namespace qir42
