// The GN2 ground: the cold table build (815 grid and 216 fit evaluations of the
// Sommerfeld integrals), one integral, and one tabulated and one asymptotic evaluation.
#include <benchmark/benchmark.h>

#include <complex>

#include "qir42/common/units.hpp"
#include "qir42/control/common_blocks.hpp"
#include "qir42/fields/gn2_blocks.hpp"
#include "qir42/fields/ground_field.hpp"
#include "qir42/fields/ground_table_file.hpp"
#include "qir42/fields/interpolation_grids.hpp"
#include "qir42/fields/sommerfeld_integrals.hpp"

namespace {

const qir42::complex kEpsc(13.0, -8.98755);  // epsr 13, 5 mS/m at 10 MHz

struct Listing {
    Listing() { qir42::units().open_output_memory(qir42::unit_numbers::listing); }
    ~Listing() { qir42::units().close(qir42::unit_numbers::listing); }
};

void build_tables() {
    qir42::somntx(kEpsc, 0);
    qir42::gndcom.nreg = 3;
    qir42::gndcom.epsc = kEpsc;
    qir42::gn2_derive();
    qir42::gnd.ground_type = 2;
}

void BM_ColdTableBuild(benchmark::State& state) {
    Listing listing;
    for (auto _ : state) build_tables();
}
BENCHMARK(BM_ColdTableBuild)->Unit(benchmark::kMillisecond);

void BM_Evlub(benchmark::State& state) {
    Listing listing;
    build_tables();
    for (auto _ : state) benchmark::DoNotOptimize(qir42::evlub(0.2, 0.1, -0.05, 0));
}
BENCHMARK(BM_Evlub)->Unit(benchmark::kMicrosecond);

void BM_GndefTabulated(benchmark::State& state) {
    Listing listing;
    build_tables();
    for (auto _ : state) benchmark::DoNotOptimize(qir42::gndef(0.15, 0.05, 0.1, 0));
}
BENCHMARK(BM_GndefTabulated);

void BM_GndefAsymptotic(benchmark::State& state) {
    Listing listing;
    build_tables();
    for (auto _ : state) benchmark::DoNotOptimize(qir42::gndef(3.0, 0.05, 0.3, 0));
}
BENCHMARK(BM_GndefAsymptotic);

}  // namespace

BENCHMARK_MAIN();
