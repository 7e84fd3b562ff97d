// Matrix fill of a 500-segment structure (five horizontal wires of 100 segments, 0.1 to
// 0.3 wavelengths above the ground, double build) in free space, over the reflection-
// coefficient ground and over the Sommerfeld ground (grids already cached: the fill alone).
#define QIR2C_EXTENDED 0

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "solver/ground_setup.hpp"
#include "solver/matrix_fill.hpp"
#include "solver/run_state.hpp"
#include "solver_structure_cards.hpp"

namespace {

using namespace qir2c::dbl;

enum Ground { kFreeSpace = 0, kReflection = 1, kSommerfeld = 2 };

std::unique_ptr<RunState> make_structure(Ground ground) {
    std::string cards;
    char line[160];
    for (int w = 0; w < 5; ++w) {
        const double y = 0.15 * w, z = 0.1 + 0.05 * w;
        std::snprintf(line, sizeof line, "GW %d 100 -1.0 %.3f %.3f 1.0 %.3f %.3f 0.001\n", w + 1, y, z, y, z);
        cards += line;
    }
    cards += "GE 0\n";
    auto state = solver_bench::state_from_geometry_cards(cards);
    RunSettings& s = state->settings;
    s.wavelength = 1;
    s.frequency_mhz = 299.7925;
    s.ground_kind = ground == kFreeSpace ? 1 : 2;
    s.ground_type = ground == kSommerfeld ? 2 : 0;
    s.ground_epsr = 13;
    s.ground_sigma = 0.005;
    matrix_setup(*state);
    antenna_environment(*state);  // computes or fetches the grids once, outside the timing
    return state;
}

void Fill500Segments(benchmark::State& bench) {
    auto state = make_structure(static_cast<Ground>(bench.range(0)));
    for (auto _ : bench) fill_matrix(*state);
    static const char* const names[] = {"free space", "reflection-coefficient ground", "Sommerfeld ground"};
    bench.SetLabel(names[bench.range(0)]);
}
BENCHMARK(Fill500Segments)
    ->Arg(kFreeSpace)
    ->Arg(kReflection)
    ->Arg(kSommerfeld)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
