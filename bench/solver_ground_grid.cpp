// Time to make the Sommerfeld ground grids of one ground and frequency: computed cold
// (serially and spread over the thread pool) and answered from the cache.
#include <benchmark/benchmark.h>

#include "solver/shared/ground_grid.hpp"
#include "solver/shared/ground_grid_cache.hpp"

namespace {

struct BenchGround {
    double epsr, sigma, mhz;
};
// Average ground at 14 MHz; sea water at 10 MHz (its far k1 takes other paths).
constexpr BenchGround kGrounds[] = {{13.0, 0.005, 14.0}, {80.0, 4.0, 10.0}};

void GroundGridColdSerial(benchmark::State& state) {
    const BenchGround g = kGrounds[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(qir2c::compute_ground_grid(qir2c::ground_epscf(g.epsr, g.sigma, g.mhz),
                                                            qir2c::GridExecution::serial));
    }
}
BENCHMARK(GroundGridColdSerial)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void GroundGridColdThroughCache(benchmark::State& state) {
    const BenchGround g = kGrounds[state.range(0)];
    for (auto _ : state) {
        qir2c::GroundGridCache cache;  // empty: every request computes (in parallel)
        benchmark::DoNotOptimize(cache.get(g.epsr, g.sigma, g.mhz));
    }
}
BENCHMARK(GroundGridColdThroughCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void GroundGridCached(benchmark::State& state) {
    qir2c::GroundGridCache cache;
    for (int i = 0; i < qir2c::GroundGridCache::kSlotCount; ++i)
        cache.get(13.0, 0.005, 1.0 + i);                                          // a full cache
    for (auto _ : state) benchmark::DoNotOptimize(cache.get(13.0, 0.005, 16.0));  // the last slot scanned
}
BENCHMARK(GroundGridCached)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
