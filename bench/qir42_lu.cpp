// qir42 in-core LU: the blocked factr against the column reference and, as an anchor,
// LAPACK zgetrf of OpenBLAS (when available), N = 500 .. 3000. Wall time per
// factorisation (the copy of the matrix is not timed); the "gflops" counter counts
// 8/3 N^3 real flops.
#include <benchmark/benchmark.h>

#include <chrono>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_column.hpp"

#if KALVOR_HAVE_OPENBLAS
extern "C" void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv,
                        int* info);
#endif

namespace {

using qir42::complex;

std::vector<complex> random_matrix(int n) {
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<complex> a(static_cast<std::size_t>(n) * n);
    for (auto& v : a) v = complex(u(gen), u(gen));
    return a;
}

template <class Factor>
void run(benchmark::State& state, Factor factor) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<complex> original = random_matrix(n);
    std::vector<std::int32_t> ip(n);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<complex> a = original;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        factor(n, a.data(), ip.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double per_run = seconds / static_cast<double>(state.iterations());
    state.counters["gflops"] = 8.0 / 3.0 * n * static_cast<double>(n) * n / per_run * 1e-9;
}

void BM_blocked(benchmark::State& state) {
    run(state, [](int n, complex* a, std::int32_t* ip) { qir42::factr(n, a, ip, n); });
}
void BM_reference(benchmark::State& state) {
    run(state, [](int n, complex* a, std::int32_t* ip) { qir42::factr_columns(n, a, ip, n); });
}
#if KALVOR_HAVE_OPENBLAS
void BM_zgetrf(benchmark::State& state) {
    run(state, [](int n, complex* a, std::int32_t* ip) {
        int info = 0;
        zgetrf_(&n, &n, a, &n, ip, &info);
    });
}
BENCHMARK(BM_zgetrf)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_blocked)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_reference)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
