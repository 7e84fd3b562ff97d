// The ground-grid cache: hits hand back the very grids computed before, the seventeenth
// new key replaces the oldest, keys compare exactly, a failed computation leaves the cache
// as it was and reports its message, and two threads can use one cache at once. Most cases
// run on a cache with a stand-in computation that records what it was asked for; the last
// ones use the process cache and the real grids.
#include "solver/shared/ground_grid_cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "solver/shared/sommerfeld_failure.hpp"

namespace {

using cd = std::complex<double>;
using qir2c::GroundGrid;
using qir2c::GroundGridCache;

// Stand-in computation: stamps each grid with the number of the computation that made it.
struct CountingComputer {
    std::atomic<int>* calls;
    GroundGrid operator()(cd epscf) const {
        GroundGrid grid{};
        grid.epscf = epscf;
        grid.grid1[0][0][0] = cd(++*calls, 0.0);
        return grid;
    }
};

class GroundGridCacheTest : public testing::Test {
  protected:
    std::atomic<int> calls{0};
    GroundGridCache cache{CountingComputer{&calls}};
};

TEST_F(GroundGridCacheTest, SameGroundAndFrequencyIsServedFromTheCache) {
    const auto first = cache.get(13.0, 0.005, 14.0);
    const int slot_after_first = cache.next_slot();
    const auto second = cache.get(13.0, 0.005, 14.0);
    EXPECT_EQ(first, second);  // the same immutable grids, not a recomputation
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(slot_after_first, 1);
    EXPECT_EQ(cache.next_slot(), 1);
    EXPECT_EQ(first->epscf, qir2c::ground_epscf(13.0, 0.005, 14.0));
}

TEST_F(GroundGridCacheTest, SeventeenthKeyReplacesTheOldest) {
    std::vector<std::shared_ptr<const GroundGrid>> held;
    for (int i = 0; i < 17; ++i) held.push_back(cache.get(10.0, 0.001, 1.0 + i));
    EXPECT_EQ(calls, 17);
    EXPECT_EQ(cache.next_slot(), 1);
    ASSERT_TRUE(cache.slot_key(0).has_value());
    EXPECT_EQ(cache.slot_key(0)->frequency_mhz, 17.0);

    // Keys 2 ... 17 are still cached; key 1 is computed again (into slot 1).
    for (int i = 1; i < 17; ++i) EXPECT_EQ(cache.get(10.0, 0.001, 1.0 + i), held[i]);
    EXPECT_EQ(calls, 17);
    const auto again = cache.get(10.0, 0.001, 1.0);
    EXPECT_EQ(calls, 18);
    EXPECT_NE(again, held[0]);
    EXPECT_EQ(cache.slot_key(1)->frequency_mhz, 1.0);
    // A run that still holds the replaced grids keeps them intact.
    EXPECT_EQ(held[0]->grid1[0][0][0], cd(1.0, 0.0));
}

TEST_F(GroundGridCacheTest, KeysCompareExactly) {
    const double f = 14.0;
    cache.get(13.0, 0.005, f);
    cache.get(13.0, 0.005, std::nextafter(f, 15.0));  // differs in the last bit
    cache.get(13.0, std::nextafter(0.005, 1.0), f);
    cache.get(std::nextafter(13.0, 14.0), 0.005, f);
    EXPECT_EQ(calls, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    cache.get(nan, 0.005, f);
    cache.get(nan, 0.005, f);  // a NaN never matches, not even itself
    EXPECT_EQ(calls, 6);
}

TEST_F(GroundGridCacheTest, EmptySlotsMatchNothing) {
    // An all-zero key must not be answered from a slot that was never filled.
    const auto grid = cache.get(0.0, 0.0, 0.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(grid->grid1[0][0][0], cd(1.0, 0.0));
    EXPECT_FALSE(cache.slot_key(5).has_value());
}

TEST_F(GroundGridCacheTest, NegativeConductivityIsTheImaginaryPartAndStaysInTheKey) {
    const auto grid = cache.get(13.0, -6.42, 14.0);
    EXPECT_EQ(grid->epscf, cd(13.0, -6.42));
    EXPECT_EQ(cache.slot_key(0)->conductivity, -6.42);
}

TEST(GroundGridCacheFailure, FailureIsReportedOnceAndLeavesTheCacheUnchanged) {
    bool fail = true;
    int calls = 0;
    GroundGridCache cache([&](cd epscf) {
        ++calls;
        if (fail) throw qir2c::SommerfeldFailure(qir2c::kNoConvergenceStatus);
        GroundGrid grid{};
        grid.epscf = epscf;
        return grid;
    });
    testing::internal::CaptureStderr();
    try {
        cache.get(13.0, 0.005, 14.0);
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const qir2c::SommerfeldFailure& failure) {
        EXPECT_EQ(failure.status(), -6);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "qir2c: No convergence in gshank() - aborting\n");
    EXPECT_EQ(cache.next_slot(), 0);
    EXPECT_FALSE(cache.slot_key(0).has_value());

    fail = false;  // the next request computes afresh
    EXPECT_EQ(cache.get(13.0, 0.005, 14.0)->epscf, qir2c::ground_epscf(13.0, 0.005, 14.0));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(cache.next_slot(), 1);
}

TEST_F(GroundGridCacheTest, TwoThreadsAtOnceEachGetTheirOwnGround) {
    // 24 keys over 16 slots: the threads evict each other's entries all the time.
    const auto worker = [&](int offset, std::atomic<int>* wrong) {
        for (int i = 0; i < 400; ++i) {
            const double mhz = 1.0 + (i * 7 + offset) % 24;
            const auto grid = cache.get(10.0, 0.002, mhz);
            if (grid->epscf != qir2c::ground_epscf(10.0, 0.002, mhz)) ++*wrong;
        }
    };
    std::atomic<int> wrong{0};
    std::thread a(worker, 0, &wrong), b(worker, 5, &wrong);
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(calls, 24);
}

TEST(ProcessGroundGridCache, RealGridsAreComputedOnceAndSharedBitForBit) {
    qir2c::ground_grid_init();
    qir2c::ground_grid_init();  // later calls change nothing
    const int slot = qir2c::process_ground_grid_cache().next_slot();
    const auto cold = qir2c::ground_grid_get(15.0, 0.012, 7.1);
    const auto cached = qir2c::ground_grid_get(15.0, 0.012, 7.1);
    EXPECT_EQ(cold, cached);
    EXPECT_EQ(qir2c::process_ground_grid_cache().next_slot(), (slot + 1) % GroundGridCache::kSlotCount);
    const GroundGrid serial =
        qir2c::compute_ground_grid(qir2c::ground_epscf(15.0, 0.012, 7.1), qir2c::GridExecution::serial);
    EXPECT_EQ(std::memcmp(cold.get(), &serial, sizeof(GroundGrid)), 0);
}

TEST(ProcessGroundGridCache, TwoRunsAskingForTheSameNewGroundAtOnceShareOneComputation) {
    std::shared_ptr<const GroundGrid> a, b;
    std::thread first([&] { a = qir2c::ground_grid_get(7.0, 0.03, 21.3); });
    std::thread second([&] { b = qir2c::ground_grid_get(7.0, 0.03, 21.3); });
    first.join();
    second.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->epscf, qir2c::ground_epscf(7.0, 0.03, 21.3));
}

}  // namespace
