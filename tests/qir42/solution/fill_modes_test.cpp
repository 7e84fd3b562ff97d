// Storage modes of the fill kernels: mode 0 stores the transpose of mode 1, mode 2
// puts the rows beyond the first block's row count into the second array. The matrix
// filled block by block on file is the matrix filled in core, bit for bit, for blocks
// of many columns, of one column, and with a narrow last block; filled several blocks
// at a time in sets, it writes the records of the blocks taking turns in cm, at 1, 3 and
// all threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "listing_capture.hpp"
#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/scratch_files.hpp"
#include "qir42/solution/storage_plan.hpp"
#include "scratch_directory.hpp"
#include "wire_structure.hpp"

namespace qir42 {
namespace {

TEST(FillModes, TransposedAndSplitStorage) {
    testing::ListingCapture listing;
    testing::build_structure({{1, 6, 0, 0, -0.25, 0, 0, 0.25, 0.001}}, false);
    testing::prepare_frequency(testing::RunSettings{});
    const int n = 6, i1 = 2, i2 = 5, cols = i2 - i1 + 1, r1 = 4;
    std::vector<complex> plain(n * cols), transposed(cols * n), first(r1 * cols), second((n - r1) * cols);
    for (int j = 1; j <= n; ++j) {
        trio(j);
        cmww(j, i1, i2, {plain.data(), n, plain.data(), n, 1});
        cmww(j, i1, i2, {transposed.data(), cols, transposed.data(), cols, 0});
        cmww(j, i1, i2, {first.data(), r1, second.data(), n - r1, 2});
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < cols; ++c) {
            const complex v = plain[r + c * n];
            EXPECT_EQ(transposed[c + r * cols], v) << r << " " << c;
            EXPECT_EQ(r < r1 ? first[r + c * r1] : second[(r - r1) + c * (n - r1)], v) << r << " " << c;
        }
    }
    EXPECT_NE(plain[0], complex(0.0));
}

// A tee: three wires joined at one point, so that sources have several junction terms;
// ready to fill.
void build_tee() {
    testing::build_structure({{1, 9, 0, 0, -0.3, 0, 0, 0, 0.001},
                              {2, 9, 0, 0, 0, 0, 0, 0.3, 0.001},
                              {3, 7, 0, 0, 0, 0.2, 0, 0, 0.001}},
                             false);
    testing::prepare_frequency(testing::RunSettings{});
}

// The structure's matrix under the plan for `limit`: all columns, read back from the
// scratch file when the plan puts them there.
std::vector<complex> filled_matrix(std::int64_t limit) {
    const int n = model_data.n;
    matpar = {};
    fblock(n, n, limit, 0, 0);
    std::vector<complex> cm(static_cast<std::size_t>(std::max<std::int64_t>(limit, 1)));
    cmset(n, cm.data(), 11);
    if (matpar.ICASE == 1) return {cm.begin(), cm.begin() + static_cast<std::ptrdiff_t>(n) * n};
    std::vector<complex> all(static_cast<std::size_t>(n) * n);
    const std::int64_t record = static_cast<std::int64_t>(n) * matpar.cols_per_block;
    for (int b = 1; b <= matpar.file_blocks; ++b) {
        const int it = b < matpar.file_blocks ? matpar.cols_per_block : matpar.cols_last_block;
        recin(cm.data(), 11, 1, record, b, "test");
        std::copy_n(cm.begin(), static_cast<std::ptrdiff_t>(n) * it,
                    all.begin() + static_cast<std::ptrdiff_t>(b - 1) * record);
    }
    daclose(11, true);
    return all;
}

TEST(FillModes, BlocksOnFileHoldTheMatrixInCore) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    build_tee();
    const int n = model_data.n;
    const std::vector<complex> in_core = filled_matrix(static_cast<std::int64_t>(n) * n);
    for (const std::int64_t limit : {std::int64_t{2} * n * 6, std::int64_t{2} * n, std::int64_t{2} * n * 10}) {
        EXPECT_TRUE(filled_matrix(limit) == in_core) << limit;
        EXPECT_EQ(matpar.ICASE, 3);
    }
}

// Every record of the scratch file, whole, after the fill in sets of per_set blocks.
std::vector<complex> records_in_sets(std::int64_t limit, int per_set) {
    const int n = model_data.n;
    matpar = {};
    fblock(n, n, limit, 0, 0);
    std::vector<complex> cm(static_cast<std::size_t>(limit));
    fill_detail::cmset_in_sets(n, cm.data(), 11, per_set);
    const std::int64_t record = static_cast<std::int64_t>(n) * matpar.cols_per_block;
    std::vector<complex> all(static_cast<std::size_t>(record) * matpar.file_blocks);
    for (int b = 1; b <= matpar.file_blocks; ++b) recin(all.data() + (b - 1) * record, 11, 1, record, b, "test");
    daclose(11, true);
    return all;
}

TEST(FillModes, BlocksFilledInSetsWriteTheRecordsOfBlocksInTurn) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    build_tee();
    const int n = model_data.n;
    const std::size_t all = platform::available_cores();
    // Blocks of six columns and a last one of one (its record's other columns keep what
    // the block before it left), of one column, of ten and a last one of five.
    for (const std::int64_t limit : {std::int64_t{2} * n * 6, std::int64_t{2} * n, std::int64_t{2} * n * 10}) {
        platform::set_thread_count(1);
        const std::vector<complex> in_turn = records_in_sets(limit, 0);
        for (const int per_set : {1, 2, 3, matpar.file_blocks}) {
            for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, all}) {
                platform::set_thread_count(threads);
                EXPECT_TRUE(records_in_sets(limit, per_set) == in_turn)
                    << limit << ", sets of " << per_set << ", " << threads << " threads";
            }
        }
    }
    platform::set_thread_count(all);
}

}  // namespace
}  // namespace qir42
