// Storage modes of the fill kernels: mode 0 stores the transpose of mode 1, mode 2
// puts the rows beyond the first block's row count into the second array.
#include <gtest/gtest.h>

#include <vector>

#include "listing_capture.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/matrix_fill.hpp"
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

}  // namespace
}  // namespace qir42
