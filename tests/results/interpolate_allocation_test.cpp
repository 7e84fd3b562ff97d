// Evaluating an interpolator allocates nothing: a redraw evaluates every interval dozens
// of times. The global allocation functions of this test program count the calls made
// on the counting thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "results/interpolate.hpp"

// The replacement pair below is matched (operator new mallocs, operator delete frees);
// GCC cannot see that once it inlines them into one function.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace kalvor {
namespace {

TEST(InterpolateAllocation, EvaluateAllocatesNothing) {
    std::vector<RXFSample> samples;
    for (int i = 0; i < 12; ++i) {
        RXFSample s;
        s.frequency = 10 + 0.5f * static_cast<float>(i);
        s.rx = {1, -1 + 0.2 * i};
        const auto [u, v] = impedanceToReflection(1, static_cast<float>(s.rx.second));
        s.uv = {u, v};
        samples.push_back(s);
    }
    CubicRX rx(12, 50);
    CubicUV uv(12, 50);
    rx.createInterpolants(samples);
    uv.createInterpolants(samples);
    double sum = 0;
    counting = true;
    for (float t = 0; t <= 11; t += 1.0f / 40) {
        sum += rx.evaluate(t).first;
        sum += uv.evaluate(t).second;
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace kalvor
