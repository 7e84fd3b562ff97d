// The blocked LU against the plain column algorithm (bit for bit, serial and parallel, at
// every block threshold, with interchanges and ties), the solves, and the singular and
// small-pivot reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lu_reference.hpp"
#include "platform/dispatch.hpp"
#include "solver/lu_factor.hpp"
#include "solver/lu_update_kernel.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

enum class Fill { Random, Ties, Graded };

// order x order matrix inside an array of leading dimension ndim (extra rows hold junk that
// must stay untouched).
std::vector<complex> make_matrix(int order, int ndim, Fill fill, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> pick(0, 3);
    std::vector<complex> a(static_cast<std::size_t>(ndim) * order);
    for (int j = 0; j < order; ++j) {
        for (int i = 0; i < ndim; ++i) {
            complex v;
            if (i >= order) {
                v = complex(1234.5, -i);
            } else if (fill == Fill::Ties) {
                // Entries of equal magnitude in every column: every pivot search meets ties.
                const complex units[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
                v = units[pick(gen)];
            } else if (fill == Fill::Graded) {
                // Large entries below the diagonal force an interchange at nearly every step.
                v = complex(u(gen), u(gen)) * static_cast<real>(i > j ? 1 + i : 1);
            } else {
                v = complex(u(gen), u(gen));
            }
            a[i + static_cast<std::size_t>(j) * ndim] = v;
        }
    }
    return a;
}

// Same value and same sign of zero in every part (long double storage has padding bytes, so
// the comparison goes by value rather than by memory).
bool identical(const std::vector<complex>& a, const std::vector<complex>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const real parts[4] = {a[i].real(), b[i].real(), a[i].imag(), b[i].imag()};
        if (!(parts[0] == parts[1]) || !(parts[2] == parts[3])) return false;
        if (std::signbit(parts[0]) != std::signbit(parts[1]) ||
            std::signbit(parts[2]) != std::signbit(parts[3]))
            return false;
    }
    return true;
}

std::string listing_text(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f) != nullptr) text += buf;
    return text;
}

class LuBitIdentity : public ::testing::TestWithParam<int> {};

TEST_P(LuBitIdentity, MatchesPlainColumnAlgorithmSerialAndParallel) {
    const int order = GetParam();
    const int ndim = order + 3;
    for (const Fill fill : {Fill::Random, Fill::Ties, Fill::Graded}) {
        const auto original = make_matrix(order, ndim, fill, 17u + static_cast<unsigned>(order));
        auto expected = original;
        std::vector<int> expected_piv(order);
        const bool ref_ok = testing::reference_lu(order, expected.data(), expected_piv.data(), ndim);

        const std::size_t saved_threads = platform::thread_count();
        // Every vector path the processor has, serial and parallel.
        for (const LuKernels path : {LuKernels::Avx512, LuKernels::Avx2, LuKernels::Scalar}) {
            if (!lu_use_kernels(path)) continue;
            for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, saved_threads}) {
                platform::set_thread_count(threads);
                auto a = original;
                std::vector<int> piv(order);
                const bool ok = lu_factor(order, a.data(), piv.data(), ndim, nullptr);
                ASSERT_EQ(ok, ref_ok) << "order " << order;
                EXPECT_EQ(piv, expected_piv) << "order " << order << " threads " << threads;
                EXPECT_TRUE(identical(a, expected))
                    << "order " << order << " fill " << static_cast<int>(fill) << " threads " << threads
                    << " path " << static_cast<int>(path);
            }
        }
        lu_use_kernels(LuKernels::Best);
        platform::set_thread_count(saved_threads);
    }
}

// Around the leaf (8), panel (96), row-block (128) and recursion splits, and the register
// tiles' edges: rows in 4s or 8s, columns in 6s or 8s, column blocks of 60 or 64 beside the
// first panels (96 + 60, 96 + 120, 96 + 128), the next panel's blocks of 12 or 16 (a last
// panel of 5, 12 or 13 columns); at 3 threads 300 and 389 factor their middle panels on one
// thread beside the trailing items and the last one with the others helping, and take each
// panel's interchanges off its L columns two panels later, beside the updates. Below 100
// rows per thread the panels are 64 wide (299 and 300 at 3 threads on either side; every
// order at all threads, none at one). With 510 rows per thread after a panel the next one is
// 192 wide, and the ones after it while they have 345 (at 3 threads 605 never widens, 606
// widens once, 700 twice, back to 96 and a last panel of 28).
INSTANTIATE_TEST_SUITE_P(AroundBlockThresholds, LuBitIdentity,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16, 17, 31, 32, 33, 47,
                                           48, 49, 63, 64, 65, 95, 96, 97, 98, 99, 101, 102, 127, 128, 129,
                                           155, 156, 157, 160, 191, 192, 193, 204, 205, 215, 216, 217, 224,
                                           225, 255, 256, 257, 299, 300, 389, 605, 606, 700));

// Equations whose unknown `dead` appears in none: its pivot is exactly zero at that step, in
// any precision and whatever the blocking.
std::vector<complex> with_dead_unknown(int order, int dead, unsigned seed) {
    auto a = make_matrix(order, order, Fill::Graded, seed);
    for (int r = 0; r < order; ++r) a[dead + static_cast<std::size_t>(r) * order] = 0;
    return a;
}

TEST(LuFactor, SingularColumnInALaterPanelStopsThereAtEveryThreadCount) {
    // Column 203 is in the third panel, factored beside the second one's trailing update.
    const int order = 300, dead = 203;
    const auto original = with_dead_unknown(order, dead, 11);
    auto expected = original;
    std::vector<int> expected_piv(order);
    ASSERT_FALSE(testing::reference_lu(order, expected.data(), expected_piv.data(), order));
    const std::size_t saved_threads = platform::thread_count();
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, saved_threads}) {
        platform::set_thread_count(threads);
        std::FILE* listing = std::tmpfile();
        ASSERT_NE(listing, nullptr);
        auto a = original;
        std::vector<int> piv(order);
        EXPECT_FALSE(lu_factor(order, a.data(), piv.data(), order, listing)) << "threads " << threads;
        EXPECT_EQ(listing_text(listing), "\n  PIVOT(203)=   0.00000000E+00") << "threads " << threads;
        EXPECT_EQ(piv, expected_piv) << "threads " << threads;
        std::fclose(listing);
    }
    platform::set_thread_count(saved_threads);
}

TEST(LuFactor, ConcurrentFactorisationsSharingThePoolMatchThePlainAlgorithm) {
    // As frequency jobs do: several callers, each with its own block, the pool's threads
    // helping whichever panel has no trailing item left.
    constexpr int kCallers = 3;
    const int order = 389;
    std::vector<std::vector<complex>> blocks, expected;
    std::vector<std::vector<int>> expected_piv;
    for (int c = 0; c < kCallers; ++c) {
        blocks.push_back(make_matrix(order, order, Fill::Graded, 40u + static_cast<unsigned>(c)));
        expected.push_back(blocks.back());
        expected_piv.emplace_back(order);
        ASSERT_TRUE(testing::reference_lu(order, expected.back().data(), expected_piv.back().data(), order));
    }
    for (const std::size_t share : {std::size_t{1}, std::size_t{kCallers}}) {
        auto work = blocks;
        std::vector<std::vector<int>> piv(kCallers, std::vector<int>(order));
        std::vector<int> ok(kCallers, 0);
        {
            const platform::CallerThreads pool_share(share);
            std::vector<std::thread> callers;
            for (int c = 0; c < kCallers; ++c) {
                callers.emplace_back([&, c] {
                    ok[c] = lu_factor(order, work[c].data(), piv[c].data(), order, nullptr) ? 1 : 0;
                });
            }
            for (auto& t : callers) t.join();
        }
        for (int c = 0; c < kCallers; ++c) {
            EXPECT_EQ(ok[c], 1) << "caller " << c << " share " << share;
            EXPECT_EQ(piv[c], expected_piv[c]) << "caller " << c << " share " << share;
            EXPECT_TRUE(identical(work[c], expected[c])) << "caller " << c << " share " << share;
        }
    }
}

TEST(LuFactor, TieGoesToTheLaterRow) {
    // Column 0 after the transposition is (1, -1, 1): the last row of equal magnitude wins.
    std::vector<complex> a = {1, 2, 3, -1, 5, 1, 1, 0, 2};  // transposed input: row r is equation r
    std::vector<int> piv(3);
    ASSERT_TRUE(lu_factor(3, a.data(), piv.data(), 3, nullptr));
    EXPECT_EQ(piv[0], 3);
}

TEST(LuSolve, SolvesTheEquationsAsGiven) {
    // Equation r is stored in column r: sum_c a(c, r) x_c = b_r.
    for (const int order : {1, 5, 40, 130}) {
        const auto a = make_matrix(order, order, Fill::Graded, 5);
        std::vector<complex> x(order);
        for (int i = 0; i < order; ++i) x[i] = complex(i % 7 - 3, 0.5 * i);
        std::vector<complex> b(order);
        for (int r = 0; r < order; ++r)
            for (int c = 0; c < order; ++c) b[r] += a[c + static_cast<std::size_t>(r) * order] * x[c];
        auto f = a;
        std::vector<int> piv(order);
        ASSERT_TRUE(lu_factor(order, f.data(), piv.data(), order, nullptr));
        lu_solve(order, f.data(), piv.data(), b.data(), order);
        for (int i = 0; i < order; ++i)
            EXPECT_LT(std::abs(b[i] - x[i]), 1e-9) << "order " << order << " i " << i;
    }
}

TEST(LuFactor, SingularBlockStopsAfterThePivotLine) {
    std::FILE* listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    // The third unknown appears in no equation: its pivot is exactly zero in any precision.
    std::vector<complex> a = {1, 2, 0, 0, 1, 0, 3, 1, 0};
    std::vector<int> piv(3);
    EXPECT_FALSE(lu_factor(3, a.data(), piv.data(), 3, listing));
    EXPECT_EQ(listing_text(listing), "\n  PIVOT(2)=   0.00000000E+00");
    std::fclose(listing);
}

TEST(LuFactor, SmallPivotIsReportedAndFactorisationGoesOn) {
    std::FILE* listing = std::tmpfile();
    ASSERT_NE(listing, nullptr);
    std::vector<complex> a = {complex(1e-6, 0)};
    std::vector<int> piv(1);
    EXPECT_TRUE(lu_factor(1, a.data(), piv.data(), 1, listing));
    EXPECT_EQ(piv[0], 1);
    EXPECT_EQ(listing_text(listing), "\n  PIVOT(0)=   1.00000000E-12");
    std::fclose(listing);
}

TEST(SymmetricSolve, ModeSolveOfACirculantMatchesTheFullSolve) {
    // A structure of nop identical sections with rotational symmetry: its full matrix is
    // block circulant; the mode reduction must give the same solution as the full solve.
    const int nop = 3, np = 2, mp = 1, npeq = np + 2 * mp, neq = nop * npeq, n = nop * np, m = nop * mp;
    const real tp = 6.28318530717958;
    std::vector<complex> T(nop * nop, complex(1, 0));
    for (int i = 1; i < nop; ++i)
        for (int j = i; j < nop; ++j) T[i + j * nop] = T[j + i * nop] = std::polar<real>(1, tp / nop * i * j);
    // Coupling blocks between section q (rows) and section 0's equations (columns).
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::vector<complex>> blocks(nop, std::vector<complex>(npeq * npeq));
    for (auto& b : blocks)
        for (auto& v : b) v = complex(u(gen), u(gen));
    for (int i = 0; i < npeq; ++i) blocks[0][i + i * npeq] += complex(8, 0);
    // Unknowns and equations in section order; block (eq section e, unknown section q) =
    // blocks[(q - e) mod nop].
    std::vector<complex> full(neq * neq);
    for (int e = 0; e < nop; ++e)
        for (int q = 0; q < nop; ++q)
            for (int r = 0; r < npeq; ++r)
                for (int c = 0; c < npeq; ++c)
                    full[(q * npeq + c) + (e * npeq + r) * neq] = blocks[(q - e + nop) % nop][c + r * npeq];
    // Mode matrix as the fill driver reduces it: rows j + k*npeq of the first section's columns.
    std::vector<complex> modes(neq * npeq);
    for (int col = 0; col < npeq; ++col)
        for (int j = 0; j < npeq; ++j) {
            std::vector<complex> s(nop);
            for (int k = 0; k < nop; ++k) s[k] = full[(j + k * npeq) + col * neq];
            complex sum = 0;
            for (int k = 0; k < nop; ++k) sum += s[k];
            modes[j + col * neq] = sum;
            for (int k = 1; k < nop; ++k) {
                complex v = s[0];
                for (int kk = 1; kk < nop; ++kk) v += s[kk] * T[k + kk * nop];
                modes[(j + k * npeq) + col * neq] = v;
            }
        }
    std::vector<int> piv(neq);
    for (int k = 0; k < nop; ++k)
        ASSERT_TRUE(lu_factor(npeq, modes.data() + k * npeq, piv.data() + k * npeq, neq, nullptr));
    std::vector<int> fpiv(neq);
    auto ffull = full;
    ASSERT_TRUE(lu_factor(neq, ffull.data(), fpiv.data(), neq, nullptr));

    std::vector<complex> b_section(neq);
    for (int i = 0; i < neq; ++i) b_section[i] = complex(i + 1, -i);
    auto x_full = b_section;
    lu_solve(neq, ffull.data(), fpiv.data(), x_full.data(), neq);
    // Structure order of the same right-hand side: all segments, then all patch unknowns.
    std::vector<complex> b_struct(neq);
    for (int k = 0; k < nop; ++k) {
        for (int i = 0; i < np; ++i) b_struct[k * np + i] = b_section[k * npeq + i];
        for (int i = 0; i < 2 * mp; ++i) b_struct[n + 2 * k * mp + i] = b_section[k * npeq + np + i];
    }
    symmetric_solve(modes.data(), piv.data(), b_struct.data(), neq, np, n, mp, m, nop, T.data());
    for (int k = 0; k < nop; ++k) {
        for (int i = 0; i < np; ++i) EXPECT_LT(std::abs(b_struct[k * np + i] - x_full[k * npeq + i]), 1e-9);
        for (int i = 0; i < 2 * mp; ++i)
            EXPECT_LT(std::abs(b_struct[n + 2 * k * mp + i] - x_full[k * npeq + np + i]), 1e-9);
    }
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
