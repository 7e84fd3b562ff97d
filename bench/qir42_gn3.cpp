// The GN3 ground: every table of one ground (eps_r 13, 5 mS/m at 299.8 MHz) built cold,
// family by family, and the fill of a 100-segment horizontal wire 0.1 wavelength above
// that ground with the tables in memory. No table file is written (base name NOFILE).
#include <benchmark/benchmark.h>

#include <string>

#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/ehground_tables.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/gn3_table_file.hpp"
#include "qir42/ground/gn3_tables.hpp"
#include "qir42/ground/ground_setup.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/junction_charges.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/storage_plan.hpp"
#include "qir42_bench_support.hpp"

namespace {

constexpr int kSegments = 100;
constexpr double kMHz = 299.8;

struct Listing {
    Listing() { qir42::units().open_output_memory(qir42::unit_numbers::listing); }
    ~Listing() { qir42::units().close(qir42::unit_numbers::listing); }
};

// Ground, medium and GN3 constants of the benchmark ground for the frequency.
void set_up_ground() {
    qir42::conset();
    qir42::setgn = {};
    qir42::setgn.epsr_upper = 1.0;
    qir42::setgn.epsr_ground = 13.0;
    qir42::setgn.sigma_ground = 0.005;
    qir42::gnd = {};
    qir42::gnd.ground_flag = 2;
    qir42::gnd.ground_type = 3;
    qir42::gndfil.base_name = "NOFILE";
    qir42::gndfil.file_generation = 0;
    qir42::setgnd(kMHz);
    qir42::setgndeh();
}

int built_tables() {
    const auto& e = qir42::ehground_tables;
    return 5 * e.ialoca + 2 * (e.ialocb1 + e.ialocb2 + e.ialocc1 + e.ialocc2 + e.ialocd1 + e.ialocd2);
}

void BM_AllTablesCold(benchmark::State& state) {
    Listing listing;
    for (auto _ : state) {
        qir42::gn3_file_reset();
        set_up_ground();
        qir42::sehtableseta();
        qir42::sehtablesetb1();
        qir42::sehtablesetb2();
        qir42::sehtablesetc1();
        qir42::sehtablesetc2();
        qir42::sehtablesetd1();
        qir42::sehtablesetd2();
    }
    state.counters["tables"] = built_tables();
}
BENCHMARK(BM_AllTablesCold)->Iterations(1)->Unit(benchmark::kSecond);

// A straight horizontal wire of kSegments segments of 0.05 m at height 0.1 m.
void set_up_wire() {
    auto& md = qir42::model_data;
    const int n = kSegments;
    qir42::alloc_model_data(n);
    md.n = md.np = n;
    md.m = md.mp = 0;
    md.ipsym = 0;
    const double s = 0.05;
    for (int i = 1; i <= n; ++i) {
        md.x(i) = (i - 0.5) * s - n * s / 2;
        md.y(i) = 0.0;
        md.z(i) = 0.1;
        md.si(i) = s;
        md.bi(i) = 0.001;
        md.cab(i) = 1.0;
        md.sab(i) = md.salp(i) = 0.0;
        md.itag(i) = 1;
        md.icon1(i) = i - 1;
        md.icon2(i) = i < n ? i + 1 : 0;
    }
    qir42::setjn.junctionopt = 1;
    qir42::bench::reserve_solution_storage(n, static_cast<std::int64_t>(n) * n);
    qir42::xkset();
    qir42::jnqset();
    qir42::matpar = {};
    qir42::fblock(n, n, qir42::cmarray.iresrv, 0, 0);
}

void BM_Fill100SegmentsTablesInMemory(benchmark::State& state) {
    Listing listing;
    qir42::gn3_file_reset();
    set_up_ground();
    set_up_wire();
    // The first fill builds the tables it needs; the timed fills find them in memory.
    try {
        qir42::cmset(kSegments, qir42::cmarray.cm.data(), 11);
    } catch (const qir42::stop_run&) {
        state.SkipWithError(qir42::units().memory_text(qir42::unit_numbers::listing).c_str());
        return;
    }
    for (auto _ : state) qir42::cmset(kSegments, qir42::cmarray.cm.data(), 11);
    state.counters["tables"] = built_tables();
}
BENCHMARK(BM_Fill100SegmentsTablesInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
