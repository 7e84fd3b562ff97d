// qir42 factor and solve in core against out of core: 2000 unknowns with the whole
// matrix in cm (storage case 1), with a limit of a quarter of it (MX 1000: case 3, 8
// column blocks of 125 columns on TAPE11.QIR, all of them in the factorisation's work
// area at once) and with MX 300 (91 narrow blocks of 22 columns, as narrow as a
// 3000-segment wire's at MX 500: two groups in the 32 MiB work area, the first
// streamed past the second). The "ratio" counter of an out-of-core run is its time
// over the in-core time. A last benchmark reports the peak resident memory of a
// 21-segment dipole solved with the default 56,250,000-element matrix array; run it
// alone (--benchmark_filter=dipole) so that the peak is the dipole run's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/ground_setup.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/excitation.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/junction_charges.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/network_solution.hpp"
#include "qir42/solution/scratch_files.hpp"
#include "qir42/solution/storage_plan.hpp"
#include "qir42_bench_support.hpp"

namespace {

using qir42::complex;

constexpr int kUnknowns = 2000;

double& in_core_seconds() {
    static double s = 0.0;
    return s;
}

// Factor and solve once under the plan for `limit`; returns the wall time.
double factor_and_solve(std::int64_t limit) {
    const int n = kUnknowns;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    qir42::matpar = {};
    qir42::fblock(n, n, limit, 0, 0);
    std::vector<complex> cm(static_cast<std::size_t>(limit));
    std::vector<std::int32_t> ip(n);
    const std::int64_t record = static_cast<std::int64_t>(n) * qir42::matpar.cols_per_block;
    const bool on_file = qir42::matpar.ICASE > 2;
    if (on_file) qir42::daopen(11, "TAPE11.QIR", "unknown", "", record);
    for (int b = 1; b <= qir42::matpar.file_blocks; ++b) {
        const int it =
            b < qir42::matpar.file_blocks ? qir42::matpar.cols_per_block : qir42::matpar.cols_last_block;
        for (std::int64_t e = 0; e < static_cast<std::int64_t>(n) * it; ++e) cm[e] = complex(u(gen), u(gen));
        if (on_file) qir42::recot(cm.data(), 11, 1, record, b, "Write from CMSET");
    }
    std::vector<complex> rhs(n, complex(1.0, 0.0));
    const auto t0 = std::chrono::steady_clock::now();
    qir42::factrs(n, n, cm.data(), ip.data(), 11, 12);
    qir42::solves(cm.data(), ip.data(), rhs.data(), n, 1, n, n, 0, 0, 11);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    qir42::daclose(11, true);
    return seconds;
}

void BM_in_core(benchmark::State& state) {
    qir42::units().open_output_memory(qir42::unit_numbers::listing);
    double total = 0.0;
    for (auto _ : state) total += factor_and_solve(static_cast<std::int64_t>(kUnknowns) * kUnknowns);
    in_core_seconds() = total / static_cast<double>(state.iterations());
}

// state.range(0): the MX value.
void BM_out_of_core(benchmark::State& state) {
    qir42::units().open_output_memory(qir42::unit_numbers::listing);
    double total = 0.0;
    for (auto _ : state) total += factor_and_solve(state.range(0) * state.range(0));
    state.counters["blocks"] = qir42::matpar.file_blocks;
    if (in_core_seconds() > 0.0)
        state.counters["ratio"] = total / static_cast<double>(state.iterations()) / in_core_seconds();
}

double peak_resident_mb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// A 21-segment half-wave dipole at 299.8 MHz, fed at its centre, default matrix array.
void solve_default_dipole() {
    auto& md = qir42::model_data;
    const int n = 21;
    qir42::alloc_model_data(n);
    md.n = md.np = n;
    md.m = md.mp = 0;
    md.ipsym = 0;
    const double s = 0.5 / n;
    for (int i = 1; i <= n; ++i) {
        md.x(i) = md.y(i) = 0.0;
        md.z(i) = -0.25 + (i - 0.5) * s;
        md.si(i) = s;
        md.bi(i) = 0.001;
        md.cab(i) = md.sab(i) = 0.0;
        md.salp(i) = 1.0;
        md.itag(i) = 1;
        md.icon1(i) = i - 1;
        md.icon2(i) = i < n ? i + 1 : 0;
    }
    qir42::conset();
    qir42::setgn = {};
    qir42::setgn.epsr_upper = 1.0;
    qir42::gnd = {};
    qir42::gnd.ground_flag = 1;
    qir42::setjn.junctionopt = 1;
    qir42::bench::reserve_solution_storage(n, 56250000);  // untouched beyond the matrix
    qir42::alloc_source_dat(1);
    auto& src = qir42::source_mod;
    src.nsorc = 1;
    src.isortp(1) = 1;
    src.psor1(1) = 11;
    src.psor2(1) = 1.0;
    src.psor3(1) = 0.0;
    qir42::setgnd(299.8);
    qir42::xkset();
    qir42::jnqset();
    qir42::matpar = {};
    auto& cma = qir42::cmarray;
    qir42::fblock(n, n, cma.iresrv, 0, 0);
    qir42::cmset(n, cma.cm.data(), 11);
    qir42::factrs(n, n, cma.cm.data(), cma.ip.data(), 11, 12);
    qir42::etmns(qir42::crnt_mod.cur);
    qir42::netwk(qir42::crnt_mod.cur);
}

void BM_default_dipole_peak_memory(benchmark::State& state) {
    qir42::units().open_output_memory(qir42::unit_numbers::listing);
    for (auto _ : state) solve_default_dipole();
    state.counters["peak_rss_mb"] = peak_resident_mb();
    state.counters["z_real"] = qir42::netcx.zinput.real();
    state.counters["z_imag"] = qir42::netcx.zinput.imag();
}

BENCHMARK(BM_in_core)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_out_of_core)->Arg(1000)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_default_dipole_peak_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The scratch files go to a directory of their own.
    const qir42::bench::scratch_directory dir("qir42_outofcore_");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
