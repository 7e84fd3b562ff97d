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

namespace {

// Dipoles of 20 segments each on a 0.55-wavelength square grid, fed at their centres.
std::string array_deck(int segments, bool pattern) {
    const int dipoles = segments / 20;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(dipoles))));
    std::ostringstream deck;
    deck << "CM array of " << dipoles << " dipoles\nCE\n";
    for (int k = 0; k < dipoles; ++k) {
        const double x = 0.55 * (k % side), y = 0.55 * (k / side);
        char card[160];
        std::snprintf(card, sizeof card, "GW %d 20 %.4f %.4f -0.24 %.4f %.4f 0.24 0.002\n", k + 1, x, y, x,
                      y);
        deck << card;
    }
    deck << "GE 0\n";
    for (int k = 0; k < dipoles; ++k) deck << "EX 0 " << k + 1 << " 10 0 1. 0.\n";
    deck << "FR 0 8 0 0 290. 2.5\n";
    deck << (pattern ? "RP 0 19 36 1001 0. 0. 5. 10.\n" : "XQ\n");
    deck << "EN\n";
    return deck.str();
}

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
    std::ofstream(deck_path) << array_deck(segments, pattern);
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
