// Whole runs of an array of half-wave dipoles (1000 and 2000 segments) over an 8-frequency
// sweep, with 1 and 4 frequency jobs: wall time of the run, with the fill and factor
// figures of the listing's MATRIX TIMING lines summed into counters. The pattern's share
// is the difference between the runs with and without a radiation pattern.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "solver/solver_entry.hpp"
#include "solver_array_deck.hpp"

namespace {

struct Timing {
    double fill_ms = 0, factor_ms = 0;
};

Timing matrix_timing(const std::string& listing_path) {
    std::ifstream in(listing_path);
    Timing t;
    for (std::string line; std::getline(in, line);) {
        int fill = 0, factor = 0;
        if (std::sscanf(line.c_str(), " FILL= %d msec  FACTOR: %d msec", &fill, &factor) == 2) {
            t.fill_ms += fill;
            t.factor_ms += factor;
        }
    }
    return t;
}

void SweepRun(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    const long jobs = state.range(1);
    const bool pattern = state.range(2) != 0;
    char deck_path[] = "/tmp/kalvor_bench_sweep_XXXXXX";
    const int fd = mkstemp(deck_path);
    if (fd >= 0) close(fd);
    const std::string listing = std::string(deck_path) + ".listing";
    std::ofstream(deck_path) << solver_bench::dipole_array_deck(
        segments, 8, pattern ? "RP 0 19 36 1001 0. 0. 5. 10.\n" : "XQ\n");
    Timing total;
    for (auto _ : state) {
        const int status = qir2c::dbl::solver_run(deck_path, listing.c_str(), jobs);
        if (status != 0) state.SkipWithError("run failed");
        const Timing t = matrix_timing(listing);
        total.fill_ms += t.fill_ms;
        total.factor_ms += t.factor_ms;
    }
    state.counters["fill_ms"] = benchmark::Counter(total.fill_ms, benchmark::Counter::kAvgIterations);
    state.counters["factor_ms"] = benchmark::Counter(total.factor_ms, benchmark::Counter::kAvgIterations);
    std::remove(listing.c_str());
    std::remove(deck_path);
}
// Arguments: segments, jobs, pattern (0 XQ only, 1 a 19 x 36 pattern per frequency).
BENCHMARK(SweepRun)
    ->ArgsProduct({{1000, 2000}, {1, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
