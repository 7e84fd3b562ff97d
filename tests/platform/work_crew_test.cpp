// The crew's loops: every item once per loop, in any number of loops, whether helpers are
// there from the start, arrive while the driver works, or come after it has finished.
#include "platform/work_crew.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The driver runs `loops` loops of growing size and checks each item ran once; each helper
// waits `delays[h]` before it joins.
void run_crew(int loops, const std::vector<std::chrono::microseconds>& delays) {
    platform::WorkCrew crew;
    std::vector<std::thread> helpers;
    for (const auto delay : delays) {
        helpers.emplace_back([&crew, delay] {
            std::this_thread::sleep_for(delay);
            crew.help();
        });
    }
    for (int loop = 0; loop < loops; ++loop) {
        const int count = 1 + loop % 40;
        std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count));
        std::atomic<long> sum{0};
        crew.run(count, [&](int i) {
            hits[static_cast<std::size_t>(i)].fetch_add(1);
            sum.fetch_add(i);
        });
        // Every item has finished when run returns.
        ASSERT_EQ(sum.load(), static_cast<long>(count) * (count - 1) / 2) << "loop " << loop;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(hits[static_cast<std::size_t>(i)].load(), 1) << "loop " << loop;
    }
    crew.finish();
    for (auto& h : helpers) h.join();
}

TEST(WorkCrew, RunsEveryItemOnceWithoutHelpers) { run_crew(50, {}); }

TEST(WorkCrew, RunsEveryItemOnceWithHelpersPresentOrArrivingLate) {
    using std::chrono::microseconds;
    run_crew(3000, {microseconds(0), microseconds(0), microseconds(0)});
    run_crew(3000, {microseconds(0), microseconds(200), microseconds(2000), microseconds(20000)});
}

TEST(WorkCrew, HelperArrivingAfterTheFinishReturnsAtOnce) {
    platform::WorkCrew crew;
    int ran = 0;
    crew.run(3, [&](int) { ++ran; });
    crew.finish();
    crew.help();
    EXPECT_EQ(ran, 3);
}

}  // namespace
