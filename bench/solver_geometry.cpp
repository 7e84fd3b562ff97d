// Cost of reading a deck and building its geometry: the end-matching search of the
// connection analysis grows with the square of the segment count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "solver/solver_entry.hpp"

namespace {

// A square grid of wires (`side` + 1 wires each way, `side` segments per wire), so that
// many ends meet in junctions of four.
std::string grid_deck(int side) {
    std::string deck = "CM wire grid\nCE\n";
    char line[160];
    for (int k = 0; k <= side; ++k) {
        std::snprintf(line, sizeof line, "GW %d %d 0 %d 0 %d %d 0 0.001\n", 2 * k + 1, side, k, side, k);
        deck += line;
        std::snprintf(line, sizeof line, "GW %d %d %d 0 0 %d %d 0 0.001\n", 2 * k + 2, side, k, k, side);
        deck += line;
    }
    return deck + "GE 0\nEN\n";
}

template <int (*Run)(const char*, const char*, long)>
void BM_ReadGeometry(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string path = "/tmp/bench_solver_geometry_" + std::to_string(getpid()) + ".deck";
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(grid_deck(side).c_str(), f);
        std::fclose(f);
    }
    for (auto _ : state) benchmark::DoNotOptimize(Run(path.c_str(), "/dev/null", 1));
    state.counters["segments"] = 2.0 * (side + 1) * side;
    std::remove(path.c_str());
}

BENCHMARK_TEMPLATE(BM_ReadGeometry, qir2c::dbl::solver_run)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadGeometry, qir2c::ext::solver_run)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
