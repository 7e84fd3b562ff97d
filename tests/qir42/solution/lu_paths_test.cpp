// The LU kernels give the same bits through every kernel path the processor has and
// at 1, 3 and all threads: the in-core factr and the block step lfactr of the
// out-of-core factorisation (whose products run deeper than one depth slice), each
// against the plain path on one thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_kernels.hpp"
#include "random_complex.hpp"

namespace qir42 {
namespace {

std::vector<complex> random_matrix(std::size_t count, unsigned seed) { return testing::random_complex(count, seed); }

struct Factors {
    std::vector<complex> a;
    std::vector<std::int32_t> ip;
    bool operator==(const Factors&) const = default;
};

// factr of an n x n matrix stored with leading dimension n + 1.
Factors in_core(int n) {
    Factors f{random_matrix(static_cast<std::size_t>(n + 1) * n, 500u + n), std::vector<std::int32_t>(n)};
    factr(n, f.a.data(), f.ip.data(), n + 1);
    return f;
}

// Every step of the out-of-core factorisation of r unknowns in blocks of wb columns,
// all blocks held in memory: each pair (b1, b2) is handed to lfactr as it would be read.
Factors out_of_core(int r, int wb) {
    const int nb = (r + wb - 1) / wb, wl = r - (nb - 1) * wb;
    const std::size_t block = static_cast<std::size_t>(r) * wb;
    std::vector<complex> blocks = random_matrix(block * nb, 900u + r);
    std::vector<std::int32_t> ix(r, 0);
    std::vector<complex> pair(2 * block);
    for (int b1 = 1; b1 < nb; ++b1)
        for (int b2 = b1 + 1; b2 <= nb; ++b2) {
            std::copy_n(blocks.begin() + (b1 - 1) * block, block, pair.begin());
            std::copy_n(blocks.begin() + (b2 - 1) * block, block, pair.begin() + block);
            lfactr(pair.data(), r, b1, b2, ix.data(), nb, wb, wl);
            std::copy_n(pair.begin(), block, blocks.begin() + (b1 - 1) * block);
            std::copy_n(pair.begin() + block, block, blocks.begin() + (b2 - 1) * block);
        }
    return {blocks, ix};
}

struct Case {
    const char* name;
    Factors (*run)();
};
const Case kCases[] = {
    {"factr 1", [] { return in_core(1); }},
    // Around the outer panels of 64 columns and their look-ahead: one panel only, two
    // (the next panel is the last), a last panel of one column, one narrower than a panel.
    {"factr 64", [] { return in_core(64); }},
    {"factr 83", [] { return in_core(83); }},
    {"factr 128", [] { return in_core(128); }},
    {"factr 129", [] { return in_core(129); }},
    // Either side of the order from which the pool's threads join the factorisation.
    {"factr 255", [] { return in_core(255); }},
    {"factr 256", [] { return in_core(256); }},
    {"factr 300", [] { return in_core(300); }},
    {"factr 700", [] { return in_core(700); }},
    {"lfactr 410 by 150", [] { return out_of_core(410, 150); }},
    {"lfactr 530 by 260", [] { return out_of_core(530, 260); }},
};

class LuPaths : public ::testing::Test {
  protected:
    void TearDown() override {
        lu_kernels::use_path(lu_kernels::Path::Best);
        platform::set_thread_count(platform::available_cores());
    }
};

TEST_F(LuPaths, EveryPathAndThreadCountGivesThePlainBits) {
    const std::size_t all = platform::available_cores();
    for (const Case& c : kCases) {
        ASSERT_TRUE(lu_kernels::use_path(lu_kernels::Path::Plain));
        platform::set_thread_count(1);
        const Factors plain = c.run();
        for (lu_kernels::Path path : {lu_kernels::Path::Plain, lu_kernels::Path::Avx2}) {
            if (!lu_kernels::use_path(path)) continue;  // not on this processor
            for (std::size_t threads : {std::size_t{1}, std::size_t{3}, all}) {
                platform::set_thread_count(threads);
                EXPECT_TRUE(c.run() == plain)
                    << c.name << ", path " << lu_kernels::path_name() << ", " << threads << " threads";
            }
        }
    }
}

// Two factorisations at once (frequency jobs, say) share the pool's threads: each still
// gives the bits it gives alone.
TEST_F(LuPaths, FactorisationsSideBySideGiveTheirOwnBits) {
    const Factors alone_a = in_core(700), alone_b = in_core(420);
    Factors a, b;
    {
        std::thread other([&] { b = in_core(420); });
        a = in_core(700);
        other.join();
    }
    EXPECT_TRUE(a == alone_a);
    EXPECT_TRUE(b == alone_b);
}

}  // namespace
}  // namespace qir42
