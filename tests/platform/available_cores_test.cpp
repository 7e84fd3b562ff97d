#include "platform/available_cores.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "../support/on_cores.hpp"

namespace {

// The count follows the affinity mask, as under taskset or a container's cpuset, and
// comes back when the mask widens again.
TEST(AvailableCores, CountsTheCoresOfTheAffinityMask) {
    const std::size_t all = platform::available_cores();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));
    for (const std::size_t cores : {std::size_t{1}, std::size_t{3}}) {
        const kalvor_test::OnCores narrow(cores);
        EXPECT_EQ(platform::available_cores(), std::min(cores, all)) << cores << " cores";
    }
    EXPECT_EQ(platform::available_cores(), all);
}

}  // namespace
