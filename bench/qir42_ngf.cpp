// qir42 with a numerical Green's function file against a full solution: a stored
// 2000-segment wire (filled, factored and written by WG once, outside the timing) plus a
// 20-segment wire beside it, solved by a GF run that fills only B, C and D and factors
// the 20 x 20 Schur complement, with the new parts in core (ICASX 1) and on scratch files
// in column blocks (ICASX 3, MX 2010); against one full fill and factor of the combined
// 2020-segment structure. Each iteration is a whole run of its deck, file reading and
// listing included; the "ratio" counter is the GF run's time over the full run's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "qir42_bench_support.hpp"
#include "qir42/common/units.hpp"
#include "qir42/control/neighbours.hpp"
#include "qir42/control/run.hpp"

namespace {

const std::string kStored = "GW 1 2000 0 0 -25 0 0 25 0.001\n";
const std::string kNew = "GW 2 20 0.5 0 -0.25 0.5 0 0.25 0.001\n";
const std::string kFeed = "EX 0 2 10 0 1.0 0.0\n";

double run_deck_seconds(const std::string& deck) {
    qir42::units().close_all();
    qir42::units().open_input_text(qir42::unit_numbers::deck, deck);
    qir42::units().open_output_file(qir42::unit_numbers::listing, "listing.txt");
    const auto t0 = std::chrono::steady_clock::now();
    qir42::run_deck(qir42::real_neighbours());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

qir42::bench::scratch_directory& directory() {
    static qir42::bench::scratch_directory d("qir42_ngf_bench_");
    return d;
}

double& full_seconds() {
    static double s = 0.0;
    return s;
}

void store_once() {
    static bool stored = false;
    if (stored) return;
    directory();
    run_deck_seconds("CE\n" + kStored + "GE\nEX 0 1 1000 0 1.0 0.0\nFR 0 1 0 0 299.8 0\nWG\nEN\n");
    stored = true;
}

void BM_full_fill_and_factor(benchmark::State& state) {
    directory();
    double total = 0.0;
    for (auto _ : state)
        total +=
            run_deck_seconds("CE\n" + kStored + kNew + "GE\n" + kFeed + "FR 0 1 0 0 299.8 0\nXQ 0\nEN\n");
    full_seconds() = total / static_cast<double>(state.iterations());
}

void gf_run(benchmark::State& state, const std::string& reserve) {
    store_once();
    double total = 0.0;
    for (auto _ : state)
        total += run_deck_seconds("CE\nGF\n" + reserve + kNew + "GE\n" + kFeed + "XQ 0\nEN\n");
    const double mean = total / static_cast<double>(state.iterations());
    if (full_seconds() > 0.0) state.counters["ratio"] = mean / full_seconds();
}

void BM_gf_icasx1(benchmark::State& state) { gf_run(state, ""); }
void BM_gf_icasx3(benchmark::State& state) { gf_run(state, "MX 2010\n"); }

BENCHMARK(BM_full_fill_and_factor)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_gf_icasx1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_gf_icasx3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
