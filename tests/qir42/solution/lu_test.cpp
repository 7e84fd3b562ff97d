// In-core LU: the blocked factr against the column reference at sizes around every
// block threshold, the pivot rule (ties to the later row), small and zero pivots, and
// solutions that satisfy the system (the stored array holds the system transposed).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "listing_capture.hpp"
#include "random_complex.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_column.hpp"

namespace qir42 {
namespace {

std::vector<complex> random_matrix(int n, int ld, unsigned seed) {
    return testing::random_complex(static_cast<std::size_t>(ld) * n, seed);
}

double max_abs(const std::vector<complex>& v) {
    double m = 0.0;
    for (const complex& x : v) m = std::max(m, std::abs(x));
    return m;
}

TEST(Lu, BlockedAgreesWithColumnReferenceAroundBlockSizes) {
    const int sizes[] = {1,  2,  3,  15, 16, 17, 31,  32,  33,  47,  48,  49,
                         63, 64, 65, 79, 80, 81, 127, 128, 129, 191, 193, 260};
    for (int n : sizes) {
        const int ld = n + 3;  // a leading dimension larger than the order
        const std::vector<complex> original = random_matrix(n, ld, 1000u + n);
        std::vector<complex> ref = original, blk = original;
        std::vector<std::int32_t> ipr(n), ipb(n);
        factr_columns(n, ref.data(), ipr.data(), ld);
        factr(n, blk.data(), ipb.data(), ld);
        EXPECT_EQ(ipr, ipb) << "n = " << n;
        double diff = 0.0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) diff = std::max(diff, std::abs(ref[i + j * ld] - blk[i + j * ld]));
        EXPECT_LT(diff, 1e-11 * n * max_abs(ref)) << "n = " << n;
        // Rows beyond the order are untouched.
        for (int j = 0; j < n; ++j)
            for (int i = n; i < ld; ++i) EXPECT_EQ(blk[i + j * ld], original[i + j * ld]);

        // Solve the system Z x = b, Z the transpose of the stored array.
        std::vector<complex> b(n);
        for (int i = 0; i < n; ++i) b[i] = complex(1.0 + i % 7, -0.5 * (i % 3));
        std::vector<complex> x = b;
        solve(n, blk.data(), ipb.data(), x.data(), ld);
        double residual = 0.0;
        for (int i = 0; i < n; ++i) {
            complex s = 0.0;
            for (int j = 0; j < n; ++j) s += original[j + i * ld] * x[j];
            residual = std::max(residual, std::abs(s - b[i]));
        }
        EXPECT_LT(residual, 1e-10 * n * max_abs(b)) << "n = " << n;
    }
}

using Factor = void (*)(int, complex*, std::int32_t*, int);
const Factor kFactors[] = {factr_columns, factr};

TEST(Lu, EqualMagnitudesPickTheLaterRow) {
    // After the transpose the first column is (1, -1, i, -i, 1): all |.|^2 = 1.
    const int n = 5;
    for (Factor f : kFactors) {
        std::vector<complex> a(n * n, complex(0.0));
        const complex first[n] = {1.0, -1.0, complex(0, 1), complex(0, -1), 1.0};
        for (int j = 0; j < n; ++j) a[0 + j * n] = first[j];  // stored as row 1
        for (int i = 1; i < n; ++i) a[i + i * n] += 2.0;
        std::vector<std::int32_t> ip(n);
        f(n, a.data(), ip.data(), n);
        EXPECT_EQ(ip[0], 5);
    }
}

TEST(Lu, OrderOneStoresThePivotAndWarnsWhenSmall) {
    for (Factor f : kFactors) {
        testing::ListingCapture listing;
        complex a[1] = {complex(3e-6, 4e-6)};
        std::int32_t ip[1] = {0};
        f(1, a, ip, 1);
        EXPECT_EQ(a[0], complex(3e-6, 4e-6));
        EXPECT_EQ(ip[0], 1);
        ASSERT_EQ(listing.lines().size(), 1u);
        EXPECT_EQ(listing.lines()[0], " FACTR: PIVOT(  1)=  2.50000000E-11");
    }
}

TEST(Lu, SmallPivotOnlyWarns) {
    const int n = 20;
    for (Factor f : kFactors) {
        testing::ListingCapture listing;
        std::vector<complex> a(n * n, complex(0.0));
        for (int i = 0; i < n; ++i) a[i + i * n] = i == 12 ? complex(1e-6, 0.0) : complex(2.0, 1.0);
        std::vector<std::int32_t> ip(n);
        f(n, a.data(), ip.data(), n);
        ASSERT_EQ(listing.lines().size(), 1u);
        EXPECT_EQ(listing.lines()[0], " FACTR: PIVOT( 13)=  1.00000000E-12");
    }
}

TEST(Lu, ExactlyZeroPivotStopsAfterThePivotLine) {
    // 300: the zero pivot falls in a panel factored beside the trailing update, on a
    // thread of the pool.
    const int sizes[] = {2, 40, 150, 300};
    for (int n : sizes) {
        for (Factor f : kFactors) {
            testing::ListingCapture listing;
            std::vector<complex> a = random_matrix(n, n, 7u);
            const int zero_row = n / 2;  // an equation with no coefficients
            for (int j = 0; j < n; ++j) a[zero_row + j * n] = 0.0;
            std::vector<std::int32_t> ip(n);
            EXPECT_THROW(f(n, a.data(), ip.data(), n), stop_run) << n;
            ASSERT_GE(listing.lines().size(), 2u) << n;
            const auto& lines = listing.lines();
            EXPECT_EQ(lines[lines.size() - 2].rfind(" FACTR: PIVOT(", 0), 0u);
            EXPECT_EQ(lines.back().rfind(" FACTR: ERROR - SINGULAR MATRIX", 0), 0u);
        }
    }
    // The threads of the stopped factorisation are free again.
    std::vector<complex> a = random_matrix(300, 300, 8u);
    std::vector<std::int32_t> ip(300);
    factr(300, a.data(), ip.data(), 300);
}

// The back substitution in blocks of rows gives the bits of the plain row-by-row loop,
// either side of the order from which the pool copies the blocks.
TEST(Lu, SolveGivesTheBitsOfTheRowByRowSubstitution) {
    for (int n : {1, 31, 33, 511, 512, 545}) {
        std::vector<complex> a = random_matrix(n, n, 2000u + n);
        std::vector<std::int32_t> ip(n);
        factr(n, a.data(), ip.data(), n);
        std::vector<complex> b(n);
        for (int i = 0; i < n; ++i) b[i] = complex(1.0 + i % 5, 0.25 * (i % 4));
        std::vector<complex> x = b, y(n);
        solve(n, a.data(), ip.data(), x.data(), n);
        // The plain substitution.
        const auto at = [&](int i, int j) { return a[i + static_cast<std::size_t>(j) * n]; };
        for (int i = 0; i < n; ++i) {
            const int pi = ip[i] - 1;
            const complex t = b[pi];
            b[pi] = b[i];
            y[i] = t;
            for (int k = i + 1; k < n; ++k) b[k] -= at(k, i) * t;
        }
        for (int i = n - 1; i >= 0; --i) {
            complex s = y[i];
            for (int k = i + 1; k < n; ++k) s -= at(i, k) * b[k];
            b[i] = s / at(i, i);
        }
        EXPECT_TRUE(x == b) << "n = " << n;
    }
}

}  // namespace
}  // namespace qir42
