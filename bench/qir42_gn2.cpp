// The GN2 ground: the cold table build (815 grid and 216 fit evaluations of the
// Sommerfeld integrals), one integral, one tabulated and one asymptotic evaluation, and
// the matrix fill of a 200-segment structure (ten horizontal 20-segment dipoles 0.3
// wavelength above the ground) over GN2, over sea water (also 0.1 wavelength up) and in
// free space.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <string>

#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/ground_field.hpp"
#include "qir42/ground/ground_setup.hpp"
#include "qir42/ground/ground_table_file.hpp"
#include "qir42/ground/interpolation_grids.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/junction_charges.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/storage_plan.hpp"
#include "qir42_bench_support.hpp"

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

// Ten parallel horizontal dipoles of 20 segments, 0.48 m long, 0.55 m apart, 0.3 m up
// (299.8 MHz: lengths in wavelengths); the segments' end codes join each dipole.
void build_dipole_row(double height) {
    auto& md = qir42::model_data;
    constexpr int kDipoles = 10, kSegments = 20, n = kDipoles * kSegments;
    qir42::alloc_model_data(n + 1);
    md.n = md.np = n;
    md.m = md.mp = 0;
    md.n1 = md.m1 = 0;
    md.ipsym = 0;
    const double s = 0.48 / kSegments;
    for (int d = 0; d < kDipoles; ++d) {
        for (int k = 1; k <= kSegments; ++k) {
            const int i = d * kSegments + k;
            md.x(i) = -0.24 + (k - 0.5) * s;
            md.y(i) = 0.55 * d;
            md.z(i) = height;
            md.si(i) = s;
            md.bi(i) = 0.001;
            md.cab(i) = 1.0;
            md.sab(i) = md.salp(i) = 0.0;
            md.itag(i) = d + 1;
            md.iconx(i) = 0;
            md.icon1(i) = k > 1 ? i - 1 : 0;
            md.icon2(i) = k < kSegments ? i + 1 : 0;
        }
    }
}

// Sets the structure and its environment up for one frequency (the GN2 tables are built
// here, outside the timed fill, with NOFILE so that nothing is written).
void prepare_fill(bool ground, double sigma, double height) {
    build_dipole_row(height);
    const int n = qir42::model_data.n;
    qir42::conset();
    qir42::setgn = {};
    qir42::setgn.epsr_upper = 1.0;
    qir42::setgn.epsr_ground = 13.0;
    qir42::setgn.sigma_ground = sigma;
    qir42::gnd = {};
    qir42::gnd.ground_flag = ground ? 2 : 1;
    qir42::gnd.ground_type = ground ? 2 : 0;
    qir42::gndfil.base_name = "NOFILE";
    qir42::gndfil.file_generation = 0;
    qir42::gndcom.nreg = 0;
    qir42::vlcapc.capmodel = 0;
    qir42::setjn.junctionopt = 1;
    qir42::zload_sheath.nload = qir42::zload_sheath.nlodf = qir42::zload_sheath.nins =
        qir42::zload_sheath.ninsf = 0;
    qir42::bench::reserve_solution_storage(n, static_cast<std::int64_t>(n) * n);
    qir42::setgnd(299.8);
    qir42::xkset();
    qir42::jnqset();
    qir42::matpar = {};
    qir42::fblock(n, n, qir42::cmarray.iresrv, 0, 0);
}

void fill(benchmark::State& state, bool ground, double sigma = 0.005, double height = 0.3) {
    Listing listing;
    prepare_fill(ground, sigma, height);
    const int n = qir42::model_data.n;
    for (auto _ : state) qir42::cmset(n, qir42::cmarray.cm.data(), 11);
    state.counters["segments"] = n;
}

void BM_Fill200FreeSpace(benchmark::State& state) { fill(state, false); }
void BM_Fill200OverGn2(benchmark::State& state) { fill(state, true); }
BENCHMARK(BM_Fill200FreeSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill200OverGn2)->Unit(benchmark::kMillisecond);

// Sea water (5 S/m, |sqrt(epsc)| 17): at 0.3 wavelength the images are far enough for the
// fits; at 0.1 wavelength the subtracted integral is evaluated in their place.
void BM_Fill200OverSeaWater(benchmark::State& state) { fill(state, true, 5.0); }
void BM_Fill200LowOverSeaWater(benchmark::State& state) { fill(state, true, 5.0, 0.1); }
BENCHMARK(BM_Fill200OverSeaWater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill200LowOverSeaWater)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A scratch directory of its own: the fill's set-up may look for table files.
    const qir42::bench::scratch_directory dir("qir42_gn2_bench_");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
