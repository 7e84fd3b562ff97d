// The connection check at 10,000 segments: the end search with its junction walk
// (conect with the pair check skipped) and the pair check segchk on its own.
//
// The structure is 100 parallel straight wires of 100 segments each, 1 m apart, so
// every segment has neighbours at both ends and no pair is reported.
#include <benchmark/benchmark.h>

#include "qir42/common/units.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/input/geometry.hpp"

namespace {

void build_grid_of_wires() {
    using namespace qir42;
    units().open_output_file(unit_numbers::listing, "/dev/null");
    alloc_model_data(10000);
    alloc_model_data2(model_data.mmxseg);
    model_data.n = model_data.m = model_data.n1 = model_data.m1 = 0;
    model_data.n2 = model_data.m2 = 1;
    for (int w = 0; w < 100; ++w) {
        const double x = (w % 10) * 1.0;
        const double y = (w / 10) * 1.0;
        wire({x, y, 0.0}, {x, y, 10.0}, 0.001, 1.0, 1.0, 100, w + 1);
    }
}

void BM_conect_end_search(benchmark::State& state) {
    build_grid_of_wires();
    for (auto _ : state) {
        qir42::conect(0, -1);
        benchmark::DoNotOptimize(qir42::model_data.icon1(1));
    }
    state.SetItemsProcessed(state.iterations() * qir42::model_data.n);
}
BENCHMARK(BM_conect_end_search)->Unit(benchmark::kMillisecond);

void BM_segchk(benchmark::State& state) {
    build_grid_of_wires();
    for (auto _ : state) {
        int error = 0;
        int warning = 0;
        qir42::segchk(error, warning);
        benchmark::DoNotOptimize(error + warning);
    }
    state.SetItemsProcessed(state.iterations() * 10000LL * 9999 / 2);
}
BENCHMARK(BM_segchk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
