// Matrix fill of a 2000-segment structure (20 parallel wires of 100 segments, free space,
// double build) at one thread and at all threads. The "speedup" counter of a multi-thread
// run is the one-thread wall time divided by its own.
#define QIR2C_EXTENDED 0

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "solver/ground_setup.hpp"
#include "solver/matrix_fill.hpp"
#include "solver/run_state.hpp"
#include "solver_structure_cards.hpp"

namespace {

using namespace qir2c::dbl;

// The structure read from geometry cards at 299.7925 MHz (metres are wavelengths).
std::unique_ptr<RunState> make_structure() {
    std::string cards;
    char line[160];
    for (int w = 0; w < 20; ++w) {
        const double x = 0.15 * (w % 5), y = 0.15 * (w / 5);
        std::snprintf(line, sizeof line, "GW %d 100 %.3f %.3f -1.0 %.3f %.3f 1.0 0.001\n", w + 1, x, y, x, y);
        cards += line;
    }
    cards += "GE 0\n";
    auto state = solver_bench::state_from_geometry_cards(cards);
    state->settings.wavelength = 1;
    matrix_setup(*state);
    antenna_environment(*state);
    return state;
}

double& one_thread_seconds() {
    static double seconds = 0;
    return seconds;
}

void BM_Fill2000Segments(benchmark::State& bench) {
    const int threads = bench.range(0) == 0 ? static_cast<int>(platform::available_cores())
                                            : static_cast<int>(bench.range(0));
    // T threads: the caller and T - 1 pool threads, sharing 16 T stripes of columns.
    platform::set_thread_count(static_cast<std::size_t>(threads));
    auto state = make_structure();
    double seconds = 0;
    for (auto _ : bench) {
        const auto t0 = std::chrono::steady_clock::now();
        fill_matrix(*state);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double per_run = seconds / static_cast<double>(bench.iterations());
    if (threads == 1) one_thread_seconds() = per_run;
    bench.counters["threads"] = threads;
    bench.counters["seconds"] = per_run;
    if (one_thread_seconds() > 0) bench.counters["speedup"] = one_thread_seconds() / per_run;
}

BENCHMARK(BM_Fill2000Segments)
    ->Arg(1)
    ->Arg(8)
    ->Arg(16)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
