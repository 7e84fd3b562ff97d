// Whole runs of a 100-segment horizontal wire 0.1 wavelengths over the ground, with the
// point-field work that the Sommerfeld ground makes dearer: a 20 x 20 near electric field
// grid just under the wire (each point integrates the grid-interpolated correction along
// every segment) and a 90-point near-ground pattern (space and Norton ground wave), over
// the reflection-coefficient and the Sommerfeld ground. The grids come from the cache after
// the first iteration; the FILL figure of the listing (processor time of all threads) is a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "solver/solver_entry.hpp"

namespace {

std::string wire_deck(int ground_type, int part) {
    std::string deck = "CM wire over ground\nCE\nGW 1 100 -2.5 0 0.1 2.5 0 0.1 0.001\nGE 1\n";
    deck += ground_type == 2 ? "GN 2 0 0 0 13 0.005\n" : "GN 0 0 0 0 13 0.005\n";
    deck += "EX 0 1 50 0 1\nFR 0 1 0 0 299.7925\n";
    deck += part == 0 ? "NE 0 20 20 1 -2.5 -0.5 0.05 0.25 0.05 0\n" : "RP 1 90 1 0 0 0 0.2 0 50\n";
    deck += "EN\n";
    return deck;
}

int fill_msec(const std::string& listing_path) {
    std::ifstream in(listing_path);
    for (std::string line; std::getline(in, line);) {
        int fill = 0, factor = 0;
        if (std::sscanf(line.c_str(), " FILL= %d msec  FACTOR: %d msec", &fill, &factor) == 2) return fill;
    }
    return 0;
}

void PointFieldRun(benchmark::State& state) {
    const int ground_type = static_cast<int>(state.range(0));
    const int part = static_cast<int>(state.range(1));
    char deck_path[] = "/tmp/kalvor_bench_points_XXXXXX";
    const int fd = mkstemp(deck_path);
    if (fd >= 0) close(fd);
    const std::string listing = std::string(deck_path) + ".listing";
    std::ofstream(deck_path) << wire_deck(ground_type, part);
    qir2c::dbl::solver_run(deck_path, listing.c_str(), 1);  // the grids into the cache
    double fill = 0;
    for (auto _ : state) {
        if (qir2c::dbl::solver_run(deck_path, listing.c_str(), 1) != 0) state.SkipWithError("run failed");
        fill += fill_msec(listing);
    }
    state.counters["fill_cpu_ms"] = benchmark::Counter(fill, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::string(ground_type == 2 ? "Sommerfeld" : "reflection") +
                   (part == 0 ? ", 400 near-field points" : ", 90 near-ground points"));
    std::remove(listing.c_str());
    std::remove(deck_path);
}
// Arguments: ground type (0 reflection coefficients, 2 Sommerfeld), part (0 NE, 1 RP 1).
BENCHMARK(PointFieldRun)->ArgsProduct({{0, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
