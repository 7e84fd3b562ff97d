// A 1 x 1 degree full-sphere radiation pattern of a 1000-segment structure: 181 x 360
// directions, each the far field of every segment, with the average gain (point lines
// left out) and, in the second case, every point line written to the listing; and the
// ground wave of the same structure over a finite ground at 20 heights and 36 azimuths,
// every point the asymptotic ground field of every segment.
//
// The structure is a 10 x 10 grid of vertical wires of 10 segments each with a
// travelling-wave current, so every segment takes the closed-form current integral.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

#include "platform/dispatch.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/fields/radiation_pattern.hpp"

namespace {

void build_structure() {
    using namespace qir42;
    units().open_output_file(unit_numbers::listing, "/dev/null");
    conset();
    gnd = {};
    gnd.ground_flag = 1;
    gnd.k_upper = gnd.k_ground = constn.twopi;  // wavelength 1 m
    gnd.eta_upper = gnd.eta_ground = constn.eta0;
    const int n = 1000;
    alloc_model_data(n + 1);
    auto& md = model_data;
    md.n = md.np = n;
    md.m = md.mp = 0;
    alloc_crnt(n, n);
    int i = 0;
    for (int w = 0; w < 100; ++w)
        for (int s = 0; s < 10; ++s) {
            ++i;
            md.x(i) = (w % 10) * 0.3, md.y(i) = (w / 10) * 0.3, md.z(i) = 0.05 * (s + 0.5);
            md.cab(i) = md.sab(i) = 0.0, md.salp(i) = 1.0;
            md.si(i) = 0.05, md.bi(i) = 0.001;
            const double phase = constn.twopi * md.z(i);
            crnt_mod.aix(i) = std::polar(1.0, -phase);
            crnt_mod.bix(i) = complex(0.1, 0.2), crnt_mod.cix(i) = complex(-0.05, 0.01);
            crnt_mod.xks(i) = gnd.k_upper;
        }
    alloc_source_dat(1);
    source_mod.nsorc = 1;
    source_mod.isortp(1) = 1;
}

void request(int average_mode) {
    using namespace qir42;
    rpdat = {};
    rpdat.theta_first = 0.0, rpdat.theta_step = 1.0, rpdat.theta_count = 181;
    rpdat.phi_first = 0.0, rpdat.phi_step = 1.0, rpdat.phi_count = 360;
    rpdat.average_mode = average_mode;
    rpdat.norm_mode = 5;
    gnd.pattern_mode = 0;
}

void BM_pattern_full_sphere_average(benchmark::State& state) {
    build_structure();
    request(2);
    for (auto _ : state) qir42::rdpat(1.0, 0.0, 0.0);
    state.SetItemsProcessed(state.iterations() * 181 * 360);
}
BENCHMARK(BM_pattern_full_sphere_average)->Unit(benchmark::kSecond)->Iterations(2);

void BM_pattern_full_sphere_listed(benchmark::State& state) {
    build_structure();
    request(1);
    for (auto _ : state) qir42::rdpat(1.0, 0.0, 0.0);
    state.SetItemsProcessed(state.iterations() * 181 * 360);
}
BENCHMARK(BM_pattern_full_sphere_listed)->Unit(benchmark::kSecond)->Iterations(2);

void BM_ground_wave_over_finite_ground(benchmark::State& state) {
    using namespace qir42;
    build_structure();
    gnd.ground_flag = 2;
    gnd.ground_type = 0;
    gnd.inv_wavelength = 1.0;
    gnd.eps_ground = complex(13.0, -1.8);  // sigma 0.005 S/m at 50 MHz
    const complex r = std::sqrt(gnd.eps_ground);
    gnd.k_ground = gnd.k_upper * r;
    gnd.eta_ground = gnd.eta_upper / r;
    rpdat = {};
    rpdat.theta_first = 0.5, rpdat.theta_step = 1.0, rpdat.theta_count = 20;  // heights
    rpdat.phi_first = 0.0, rpdat.phi_step = 10.0, rpdat.phi_count = 36;
    rpdat.pattern_range = 50.0;
    gnd.pattern_mode = 1;
    // Argument: threads (0 all the machine has).
    const std::size_t all = platform::thread_count();
    if (state.range(0) > 0) platform::set_thread_count(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) rdpat(1.0, 0.0, 0.0);
    platform::set_thread_count(all);
    state.SetItemsProcessed(state.iterations() * 20 * 36);
}
BENCHMARK(BM_ground_wave_over_finite_ground)->Unit(benchmark::kSecond)->Iterations(2)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
