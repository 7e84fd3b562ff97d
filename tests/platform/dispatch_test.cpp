/*
 * Drives platform::parallel_for through empty to large counts, nested and concurrent calls, a
 * throwing iteration and changed thread counts, judging each run by atomics that the iterations
 * update. The thread count outlives a test, so the tests that change it read it first and set it
 * back at the end. CallerThreads objects hold a reservation that ends with their scope.
 */
#include "platform/dispatch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ParallelFor, RunsEveryIndexExactlyOnce) {
    for (const std::size_t count : {0u, 1u, 2u, 16u, 1000u}) {
        // The atomics start at zero, and the vector is sized once because atomics cannot be moved
        // as growth would require.
        std::vector<std::atomic<int>> hits(count);
        platform::parallel_for(count, [&](std::size_t i) { hits[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(hits[i].load(), 1) << "count " << count << " i " << i;
    }
}

TEST(ParallelFor, ConcurrentAndNestedCallersAllComplete) {
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&] {
            platform::parallel_for(16, [&](std::size_t) {
                platform::parallel_for(16, [&](std::size_t j) { total += static_cast<long>(j); });
            });
        });
    }
    for (auto& t : callers) t.join();
    // Each of the 4 callers runs 16 outer iterations that each add 0 + 1 + ... + 15 = 120, so the
    // total is 7680.
    EXPECT_EQ(total.load(), 4L * 16L * (15L * 16L / 2L));
}

TEST(ParallelFor, RethrowsAnIterationsExceptionAfterDraining) {
    std::atomic<int> ran{0};
    EXPECT_THROW(platform::parallel_for(16,
                                        [&](std::size_t i) {
                                            ran++;
                                            if (i == 3) throw std::runtime_error("stripe 3");
                                        }),
                 std::runtime_error);
    // Iteration 3 counts itself before it throws, so 16 means that the exception made no other
    // iteration drop out.
    EXPECT_EQ(ran.load(), 16);
}

TEST(ParallelFor, ThreadCountCanBeSetForBenchmarks) {
    const std::size_t before = platform::thread_count();
    platform::set_thread_count(1);
    EXPECT_EQ(platform::thread_count(), 1u);
    std::atomic<int> ran{0};
    platform::parallel_for(16, [&](std::size_t) { ran++; });
    EXPECT_EQ(ran.load(), 16);
    platform::set_thread_count(before);
    EXPECT_EQ(platform::thread_count(), before);
}

TEST(CallerThreads, PoolThreadsStandAsideWhileLoopsStillComplete) {
    const std::size_t before = platform::thread_count();
    platform::set_thread_count(4);
    EXPECT_EQ(platform::reserved_thread_count(), 0u);
    {
        // Three callers, and shares beyond the pool's size: every loop still completes (the
        // callers work their own loops and one pool thread always works).
        const platform::CallerThreads three(3);
        EXPECT_EQ(platform::reserved_thread_count(), 2u);
        const platform::CallerThreads many(10);
        // Reservations add up: 3 - 1 = 2 and 10 - 1 = 9 give 11, well beyond the 4 threads set
        // above.
        EXPECT_EQ(platform::reserved_thread_count(), 11u);
        std::atomic<long> total{0};
        std::vector<std::thread> callers;
        for (int c = 0; c < 3; ++c) {
            callers.emplace_back(
                [&] { platform::parallel_for(64, [&](std::size_t i) { total += static_cast<long>(i); }); });
        }
        for (auto& t : callers) t.join();
        EXPECT_EQ(total.load(), 3L * (63L * 64L / 2L));
    }
    EXPECT_EQ(platform::reserved_thread_count(), 0u);
    // A single caller reserves nothing.
    const platform::CallerThreads one(1);
    EXPECT_EQ(platform::reserved_thread_count(), 0u);
    platform::set_thread_count(before);
}

}  // namespace
