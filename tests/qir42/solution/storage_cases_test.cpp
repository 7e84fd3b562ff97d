// All five storage cases solve the same system to rounding: a matrix without symmetry
// in core and on file in column blocks (LU against the column reference), and
// plane-symmetric and rotationally symmetric systems in core by sections, by
// sections factored in core, and by sections in column blocks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/lu_column.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/scratch_files.hpp"
#include "qir42/solution/storage_plan.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

// System matrix Z of k sections of q unknowns whose block (a, b) is c[g(a, b)].
struct System {
    int q, k;
    std::vector<complex> z;  // column-major neq x neq, rows = equations
    int neq() const { return q * k; }
    complex& operator()(int e, int u) { return z[e + static_cast<std::size_t>(u) * neq()]; }
};

System symmetric_system(int q, int k, bool rotational, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<complex>> blocks(k, std::vector<complex>(q * q));
    for (auto& b : blocks)
        for (auto& v : b) v = complex(u(gen), u(gen));
    if (rotational)  // c[d] = c[k - d]: the same whichever way the sections turn
        for (int d = 1; d < k; ++d) blocks[k - d] = blocks[std::min(d, k - d)];
    System s{q, k, std::vector<complex>(static_cast<std::size_t>(q) * k * q * k)};
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b) {
            const int g = rotational ? (b - a + k) % k : (a ^ b);
            for (int e = 0; e < q; ++e)
                for (int v = 0; v < q; ++v) s(a * q + e, b * q + v) = blocks[g][e + v * q];
        }
    return s;
}

std::vector<complex> reference_solution(System s, const std::vector<complex>& rhs) {
    // The stored array is the transpose of Z: sources along the rows.
    const int n = s.neq();
    std::vector<complex> stored(static_cast<std::size_t>(n) * n);
    for (int e = 0; e < n; ++e)
        for (int u = 0; u < n; ++u) stored[u + static_cast<std::size_t>(e) * n] = s(e, u);
    std::vector<std::int32_t> ip(n);
    factr_columns(n, stored.data(), ip.data(), n);
    std::vector<complex> x = rhs;
    solve(n, stored.data(), ip.data(), x.data(), n);
    return x;
}

// Plans, fills (equations of the first section against all unknowns), factors and
// solves as the program does; returns the solution and the storage case used.
std::vector<complex> solve_in_plan(System& s, std::int64_t limit, int ipsym, const std::vector<complex>& rhs,
                                   int& icase) {
    const int q = s.q, neq = s.neq();
    const int k = s.k;
    matpar = {};
    fblock(q, neq, limit, 0, ipsym);
    icase = matpar.ICASE;
    std::vector<complex> cm(static_cast<std::size_t>(std::max<std::int64_t>(limit, 2LL * neq * q)));
    std::vector<std::int32_t> ip(neq);
    const bool on_file = matpar.ICASE > 2;
    const std::int64_t record = static_cast<std::int64_t>(neq) * matpar.cols_per_block;
    if (on_file) daopen(11, "TAPE11.QIR", "unknown", "", record);
    for (int b = 1; b <= matpar.file_blocks; ++b) {
        const int it = b < matpar.file_blocks ? matpar.cols_per_block : matpar.cols_last_block;
        std::fill(cm.begin(), cm.begin() + record, complex(0.0));
        for (int c = 0; c < it; ++c) {
            const int e = (b - 1) * matpar.cols_per_block + c;
            for (int u = 0; u < neq; ++u) cm[u + static_cast<std::size_t>(c) * neq] = s(e, u);
        }
        if (k > 1) symmetry_transform(cm.data(), neq, q, k, it);
        if (on_file) recot(cm.data(), 11, 1, record, b, "Write from CMSET");
    }
    factrs(q, neq, cm.data(), ip.data(), 11, 12);
    std::vector<complex> x = rhs;
    solves(cm.data(), ip.data(), x.data(), neq, 1, q, neq, 0, 0, 11);
    daclose(11, true);
    return x;
}

double max_diff(const std::vector<complex>& a, const std::vector<complex>& b) {
    double d = 0.0, m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        d = std::max(d, std::abs(a[i] - b[i]));
        m = std::max(m, std::abs(b[i]));
    }
    return d / m;
}

TEST(StorageCases, EveryCaseGivesOneSolution) {
    struct Case {
        const char* name;
        int q, k;
        bool rotational;
        int ipsym;
        std::int64_t limit;
        int icase;
    };
    const Case cases[] = {
        {"in core", 37, 1, false, 0, 37 * 37, 1},
        {"file, 8 blocks", 37, 1, false, 0, 37 * 10, 3},
        {"file, 2 blocks", 40, 1, false, 0, 40 * 40 - 1, 3},
        {"file, one column per block", 12, 1, false, 0, 24, 3},
        {"plane K=2 in core", 9, 2, false, 1, 1000, 2},
        {"plane K=4 in core", 9, 4, false, 1, 1000, 2},
        {"plane K=8 in core", 5, 8, false, 1, 1000, 2},
        {"plane K=4 sections in core", 9, 4, false, 1, 200, 4},
        {"plane K=4 sections in blocks", 9, 4, false, 1, 60, 5},
        {"rotational K=4 in core", 9, 4, true, -1, 1000, 2},
        {"rotational K=5 sections in core", 7, 5, true, -1, 100, 4},
        {"rotational K=6 sections in blocks", 8, 6, true, -1, 60, 5},
    };
    for (const Case& c : cases) {
        testing::ScratchDirectory dir;
        testing::ListingCapture listing;
        System s = symmetric_system(c.q, c.k, c.rotational, 11u + c.q * c.k);
        std::vector<complex> rhs(s.neq());
        for (int i = 0; i < s.neq(); ++i) rhs[i] = complex(1.0 + i % 5, 0.25 * (i % 3) - 0.3);
        const std::vector<complex> want = reference_solution(s, rhs);
        int icase = 0;
        const std::vector<complex> got = solve_in_plan(s, c.limit, c.ipsym, rhs, icase);
        EXPECT_EQ(icase, c.icase) << c.name;
        EXPECT_LT(max_diff(got, want), 1e-10) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()) ||
                    !std::filesystem::exists(dir.path() / "TAPE12.QIR"))
            << c.name;
    }
}

TEST(StorageCases, BlockPairLuAroundBlockWidths) {
    const int n = 50;
    for (int width : {1, 2, 3, 7, 15, 16, 17, 23, 24}) {  // 7: a last block of one column
        testing::ScratchDirectory dir;
        testing::ListingCapture listing;
        System s = symmetric_system(n, 1, false, 100u + width);
        std::vector<complex> rhs(n);
        for (int i = 0; i < n; ++i) rhs[i] = complex(0.5 + i % 4, -0.1 * (i % 7));
        int icase = 0;
        const std::vector<complex> got = solve_in_plan(s, 2LL * n * width, 0, rhs, icase);
        EXPECT_EQ(icase, 3);
        EXPECT_EQ(matpar.cols_per_block, width);
        EXPECT_LT(max_diff(got, reference_solution(s, rhs)), 1e-10) << width;
    }
}

TEST(StorageCases, ZeroPivotOnFileStopsAfterThePivotLine) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    System s = symmetric_system(30, 1, false, 3u);
    for (int e = 0; e < 30; ++e) s(e, 17) = 0.0;  // unknown 18 is in no equation
    std::vector<complex> rhs(30, complex(1.0));
    int icase = 0;
    EXPECT_THROW(solve_in_plan(s, 30 * 8, 0, rhs, icase), stop_run);
    const auto lines = listing.lines();
    ASSERT_GE(lines.size(), 2u);
    // On file the stored array itself is factored (sources along its rows): the empty
    // row is never a pivot until nothing else is left, at the last step.
    EXPECT_EQ(lines[lines.size() - 2], " LFACTR: PIVOT( 30)=  0.00000000E+00");
    EXPECT_EQ(lines.back(), " FACTR: ERROR - SINGULAR MATRIX");
    daclose(11, true);
}

}  // namespace
}  // namespace qir42
