// The dense LU kernels against one-element-at-a-time references, bit for bit, through
// every kernel path the processor has and at 1, 3 and all threads: shapes on both sides
// of the micro-tile edges (four rows, six columns), the row tiles of a work item (384
// rows at depth 64, 192 at the full slice), the depth slice of 128 and leading
// dimensions larger than the sizes, whose extra rows stay untouched.
#include "qir42/solution/lu_kernels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "random_complex.hpp"

namespace qir42 {
namespace {

std::vector<complex> random_matrix(std::size_t count, unsigned seed) { return testing::random_complex(count, seed); }

// C -= A B: per element and per slice of 128, s = 0; s += a b in depth order; c -= s.
void gemm_reference(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                    int ldc) {
    for (int p0 = 0; p0 < k; p0 += 128)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) {
                double re = 0.0, im = 0.0;
                for (int p = p0; p < std::min(k, p0 + 128); ++p) {
                    const complex x = a[i + p * lda], y = b[p + j * ldb];
                    re += x.real() * y.real() - x.imag() * y.imag();
                    im += x.real() * y.imag() + x.imag() * y.real();
                }
                c[i + j * ldc] -= complex(re, im);
            }
}

// B := L^-1 B, L unit lower: x(r) -= l(r, i) x(i) for i = 0 .. r-1 in order.
void trsm_reference(int m, int n, const complex* l, int ldl, complex* b, int ldb) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            for (int r = i + 1; r < m; ++r) b[r + j * ldb] -= l[r + i * ldl] * b[i + j * ldb];
}

// Runs `check` on every path the processor has and at 1, 3 and all threads.
template <class Check>
void on_every_path_and_thread_count(Check check) {
    const std::size_t all = platform::available_cores();
    for (lu_kernels::Path path : {lu_kernels::Path::Plain, lu_kernels::Path::Avx2}) {
        if (!lu_kernels::use_path(path)) continue;  // not on this processor
        for (std::size_t threads : {std::size_t{1}, std::size_t{3}, all}) {
            platform::set_thread_count(threads);
            check(std::string(lu_kernels::path_name()) + ", " + std::to_string(threads) + " threads");
        }
    }
}

class LuKernels : public ::testing::Test {
  protected:
    void TearDown() override {
        lu_kernels::use_path(lu_kernels::Path::Best);
        platform::set_thread_count(platform::available_cores());
    }
};

struct Shape {
    int m, n, k;
};

TEST_F(LuKernels, ProductMatchesTheReferenceBitForBit) {
    const Shape shapes[] = {
        {1, 1, 1},     {3, 5, 7},      {4, 4, 64},     {5, 3, 64},      {7, 9, 16},     {8, 8, 63},
        {13, 6, 65},   {383, 37, 64},  {384, 40, 64},  {385, 41, 64},   {191, 17, 128}, {193, 22, 129},
        {64, 500, 64}, {600, 300, 64}, {301, 77, 300}, {13, 1000, 250}, {600, 3, 128},  {250, 250, 257},
    };
    for (const Shape& s : shapes) {
        const int lda = s.m + 3, ldb = s.k + 2, ldc = s.m + 5;
        const std::vector<complex> a = random_matrix(static_cast<std::size_t>(lda) * s.k, 1u + s.m);
        const std::vector<complex> b = random_matrix(static_cast<std::size_t>(ldb) * s.n, 2u + s.n);
        const std::vector<complex> c0 = random_matrix(static_cast<std::size_t>(ldc) * s.n, 3u + s.k);
        std::vector<complex> expected = c0;
        gemm_reference(s.m, s.n, s.k, a.data(), lda, b.data(), ldb, expected.data(), ldc);
        on_every_path_and_thread_count([&](const std::string& how) {
            std::vector<complex> c = c0;
            lu_kernels::gemm_minus(s.m, s.n, s.k, a.data(), lda, b.data(), ldb, c.data(), ldc);
            EXPECT_TRUE(c == expected) << s.m << " x " << s.n << " x " << s.k << ", " << how;
        });
    }
}

// A chain of products, its tiles shared over the pool as the out-of-core factorisation
// shares them: the reference's products one after the other, bit for bit, the A operands
// taken from one matrix with a leading dimension beyond the sizes (as the factorisation's
// blocks are) and the B operands copied side by side (as it copies them); one product,
// several, and depths beyond a slice.
TEST_F(LuKernels, ProductChainMatchesTheProductsInTurn) {
    struct Chain {
        int m, n, k, count;
    };
    const Chain chains[] = {{1, 1, 1, 1}, {5, 7, 3, 2}, {149, 61, 41, 4}, {2000, 50, 41, 8}, {97, 13, 130, 3},
                            {300, 400, 41, 5}};
    for (const Chain& s : chains) {
        const int lda = s.m + 3, ldb = s.k * s.count + 2, ldc = s.m + 5;
        const std::vector<complex> a = random_matrix(static_cast<std::size_t>(lda) * s.k * s.count, 4u + s.m);
        const std::vector<complex> b = random_matrix(static_cast<std::size_t>(ldb) * s.n, 5u + s.n);
        const std::vector<complex> c0 = random_matrix(static_cast<std::size_t>(ldc) * s.n, 6u + s.k);
        std::vector<const complex*> at, bt;
        std::vector<complex> expected = c0;
        for (int t = 0; t < s.count; ++t) {
            at.push_back(a.data() + static_cast<std::size_t>(lda) * s.k * t);
            bt.push_back(b.data() + static_cast<std::size_t>(s.k) * t);
            gemm_reference(s.m, s.n, s.k, at.back(), lda, bt.back(), ldb, expected.data(), ldc);
        }
        std::vector<complex> side_by_side(static_cast<std::size_t>(s.k) * s.n * s.count);
        std::vector<const complex*> copies;
        for (int t = 0; t < s.count; ++t) {
            complex* copy = side_by_side.data() + static_cast<std::size_t>(s.k) * s.n * t;
            for (int j = 0; j < s.n; ++j)
                std::copy_n(bt[t] + static_cast<std::size_t>(ldb) * j, s.k, copy + static_cast<std::size_t>(s.k) * j);
            copies.push_back(copy);
        }
        on_every_path_and_thread_count([&](const std::string& how) {
            std::vector<complex> c = c0;
            const lu_kernels::ChainItems tiles = lu_kernels::chain_items(s.m, s.n, s.k, s.count);
            platform::parallel_for(static_cast<std::size_t>(tiles.count()), [&](std::size_t tile) {
                lu_kernels::gemm_minus_chain_item(tiles, static_cast<int>(tile), s.m, s.n, s.k, s.count, at.data(),
                                                  lda, copies.data(), c.data(), ldc);
            });
            EXPECT_TRUE(c == expected) << s.m << " x " << s.n << " x " << s.k << " x" << s.count << ", " << how;
        });
    }
}

TEST_F(LuKernels, ProductWithZerosKeepsTheSignsOfZero) {
    // c - (0 + (-0)) keeps c = -0 at -0: the sum starts from +0 on every path.
    const int m = 9, n = 6, k = 5;
    std::vector<complex> a(static_cast<std::size_t>(m) * k, complex(-0.0, 0.0));
    std::vector<complex> b(static_cast<std::size_t>(k) * n, complex(1.0, 0.0));
    const std::vector<complex> c0(static_cast<std::size_t>(m) * n, complex(-0.0, -0.0));
    std::vector<complex> expected = c0;
    gemm_reference(m, n, k, a.data(), m, b.data(), k, expected.data(), m);
    on_every_path_and_thread_count([&](const std::string& how) {
        std::vector<complex> c = c0;
        lu_kernels::gemm_minus(m, n, k, a.data(), m, b.data(), k, c.data(), m);
        for (std::size_t i = 0; i < c.size(); ++i) {
            EXPECT_EQ(std::signbit(c[i].real()), std::signbit(expected[i].real())) << how;
            EXPECT_EQ(std::signbit(c[i].imag()), std::signbit(expected[i].imag())) << how;
        }
    });
}

TEST_F(LuKernels, TriangularSolveMatchesTheReferenceBitForBit) {
    const Shape shapes[] = {{1, 3, 0},
                            {3, 4, 0},
                            {4, 5, 0},
                            {5, 17, 0},
                            {8, 1, 0},
                            {16, 40, 0},
                            {17, 33, 0},
                            {64, 900, 0},
                            {70, 19, 0},
                            {150, 260, 0},
                            // Triangles too large to pack, solved by blocks of rows: several
                            // blocks and chunks, a last block and a tail of rows short of a tile.
                            {300, 70, 0},
                            {517, 9, 0},
                            {387, 130, 0}};
    for (const Shape& s : shapes) {
        const int ldl = s.m + 2, ldb = s.m + 1;
        const std::vector<complex> l = random_matrix(static_cast<std::size_t>(ldl) * s.m, 4u + s.m);
        const std::vector<complex> b0 = random_matrix(static_cast<std::size_t>(ldb) * s.n, 5u + s.n);
        std::vector<complex> expected = b0;
        trsm_reference(s.m, s.n, l.data(), ldl, expected.data(), ldb);
        on_every_path_and_thread_count([&](const std::string& how) {
            std::vector<complex> b = b0;
            lu_kernels::trsm_unit_lower(s.m, s.n, l.data(), ldl, b.data(), ldb);
            EXPECT_TRUE(b == expected) << s.m << " x " << s.n << ", " << how;
        });
    }
}

TEST_F(LuKernels, RowInterchangesReachOnlyTheGivenColumns) {
    const int rows = 300, cols = 200, ld = rows + 4;
    const std::vector<complex> a0 = random_matrix(static_cast<std::size_t>(ld) * cols, 6u);
    std::vector<std::int32_t> piv(64);
    std::mt19937 gen(7);
    for (int r = 0; r < 64; ++r) piv[r] = r + static_cast<std::int32_t>(gen() % (rows - r));
    piv[5] = 5;  // a step that keeps its row
    const int j0 = 3, j1 = 170;
    std::vector<complex> expected = a0;
    for (int j = j0; j < j1; ++j)
        for (int r = 0; r < 64; ++r) std::swap(expected[r + j * ld], expected[piv[r] + j * ld]);
    on_every_path_and_thread_count([&](const std::string& how) {
        std::vector<complex> a = a0;
        lu_kernels::swap_rows(a.data(), ld, piv.data(), 64, j0, j1);
        EXPECT_TRUE(a == expected) << how;
    });
}

TEST_F(LuKernels, ColumnStepsMatchTheReferenceBitForBit) {
    const Shape shapes[] = {{1, 1, 0}, {2, 3, 0}, {7, 15, 0}, {8, 4, 0}, {301, 9, 0}};
    for (const Shape& s : shapes) {
        const int ldc = s.m + 3, incy = 5;
        const std::vector<complex> x = random_matrix(static_cast<std::size_t>(s.m), 8u + s.m);
        const std::vector<complex> y = random_matrix(static_cast<std::size_t>(incy) * s.n, 9u + s.n);
        const std::vector<complex> c0 = random_matrix(static_cast<std::size_t>(ldc) * s.n, 10u);
        const complex factor(0.37, -1.91);
        std::vector<complex> expected_c = c0, expected_x = x;
        for (int j = 0; j < s.n; ++j)
            for (int i = 0; i < s.m; ++i) expected_c[i + j * ldc] -= x[i] * y[j * incy];
        for (complex& v : expected_x) v *= factor;
        on_every_path_and_thread_count([&](const std::string& how) {
            std::vector<complex> c = c0, scaled = x;
            lu_kernels::rank1_minus(s.m, s.n, x.data(), y.data(), incy, c.data(), ldc);
            lu_kernels::scale(s.m, scaled.data(), factor);
            EXPECT_TRUE(c == expected_c) << s.m << " x " << s.n << ", " << how;
            EXPECT_TRUE(scaled == expected_x) << s.m << ", " << how;
        });
    }
}

TEST_F(LuKernels, TransposedBlocksChangePlaces) {
    const Shape shapes[] = {{1, 1, 0}, {2, 2, 0}, {3, 5, 0}, {32, 32, 0}, {17, 32, 0}};
    for (const Shape& s : shapes) {
        const int lda = s.m + 1, ldb = s.n + 2;
        const std::vector<complex> a0 = random_matrix(static_cast<std::size_t>(lda) * s.n, 11u);
        const std::vector<complex> b0 = random_matrix(static_cast<std::size_t>(ldb) * s.m, 12u);
        on_every_path_and_thread_count([&](const std::string& how) {
            std::vector<complex> a = a0, b = b0;
            lu_kernels::swap_transposed(s.m, s.n, a.data(), lda, b.data(), ldb);
            for (int j = 0; j < s.n; ++j)
                for (int i = 0; i < s.m; ++i) {
                    EXPECT_EQ(a[i + j * lda], b0[j + i * ldb]) << how;
                    EXPECT_EQ(b[j + i * ldb], a0[i + j * lda]) << how;
                }
            for (int j = 0; j < s.n; ++j)
                EXPECT_EQ(a[s.m + j * lda], a0[s.m + j * lda]) << how;  // rows beyond
        });
    }
}

}  // namespace
}  // namespace qir42
