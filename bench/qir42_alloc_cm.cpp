// The in-core matrix array at its default reserve (7500 x 7500 complex, 900 MB):
// allocating it must cost no page touches, since its contents are never initialised.
#include <benchmark/benchmark.h>

#include "qir42/common/units.hpp"
#include "qir42/data/work_modules.hpp"

namespace {

void BM_alloc_cm_default_reserve(benchmark::State& state) {
    qir42::units().open_output_file(qir42::unit_numbers::listing, "/dev/null");
    for (auto _ : state) {
        qir42::cmarray.iresrv = 56250000;
        qir42::alloc_cm(7500);
        benchmark::DoNotOptimize(qir42::cmarray.cm.data());
        qir42::dealloc_cm();
    }
}
BENCHMARK(BM_alloc_cm_default_reserve)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
