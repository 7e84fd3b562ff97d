// LU factorisation of dense complex matrices: the solver's blocked LU in the double and the
// extended build against LAPACK zgetrf of OpenBLAS (when available) with the same thread
// count. Run with --benchmark_counters_tabular=true; the "vs_openblas" counter of the double
// runs is their time divided by OpenBLAS's best time on the same size and thread count. On a
// shared machine run with --benchmark_repetitions=5 and read the "min" rows: the least time
// is the one other work disturbed least. The OpenBLAS runs set their thread count with
// openblas_set_num_threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "lu_entries.hpp"
#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"

namespace {

template <class T>
std::vector<std::complex<T>> random_matrix(int n) {
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::complex<T>> a(static_cast<std::size_t>(n) * n);
    for (auto& v : a) v = std::complex<T>(static_cast<T>(u(gen)), static_cast<T>(u(gen)));
    for (int i = 0; i < n; ++i)
        a[i + static_cast<std::size_t>(i) * n] += std::complex<T>(static_cast<T>(n) / 4, 0);
    return a;
}

// Threads in total (the caller plus the pool).
int all_threads() { return static_cast<int>(platform::available_cores()); }
void use_threads(int threads) { platform::set_thread_count(static_cast<std::size_t>(threads)); }

std::map<std::pair<int, int>, double>& openblas_seconds() {
    static std::map<std::pair<int, int>, double> times;
    return times;
}

// Mean wall time of `factor` on a fresh copy of `original` per iteration; the copy is not
// timed.
template <class Matrix, class Factor>
double mean_factor_seconds(benchmark::State& state, const Matrix& original, Factor factor) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = original;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        factor(a);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return seconds / static_cast<double>(state.iterations());
}

template <class T>
void run_ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int threads = state.range(1) == 0 ? all_threads() : static_cast<int>(state.range(1));
    use_threads(threads);
    const auto original = random_matrix<T>(n);
    std::vector<int> piv(n);
    const double per_run = mean_factor_seconds(state, original, [&](auto& a) {
        if (std::is_same_v<T, double>) {
            qir2c::dbl::lu_factor(n, reinterpret_cast<std::complex<double>*>(a.data()), piv.data(), n,
                                  nullptr);
        } else {
            qir2c::ext::lu_factor(n, reinterpret_cast<std::complex<long double>*>(a.data()), piv.data(), n,
                                  nullptr);
        }
    });
    state.counters["threads"] = threads;
    state.counters["seconds"] = per_run;
    const auto it = openblas_seconds().find({n, threads});
    if (std::is_same_v<T, double> && it != openblas_seconds().end())
        state.counters["vs_openblas"] = per_run / it->second;
}

#if KALVOR_HAVE_OPENBLAS
void BM_OpenBlasZgetrf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int threads = state.range(1) == 0 ? all_threads() : static_cast<int>(state.range(1));
    openblas_set_num_threads(threads);
    const auto original = random_matrix<double>(n);
    std::vector<int> piv(n);
    const double per_run = mean_factor_seconds(state, original, [&](auto& a) {
        int info = 0;
        zgetrf_(&n, &n, a.data(), &n, piv.data(), &info);
    });
    const auto [slot, fresh] = openblas_seconds().try_emplace({n, threads}, per_run);
    if (!fresh) slot->second = std::min(slot->second, per_run);
    state.counters["threads"] = threads;
    state.counters["seconds"] = per_run;
}
#endif

void BM_LuDouble(benchmark::State& state) { run_ours<double>(state); }
void BM_LuExtended(benchmark::State& state) { run_ours<long double>(state); }

double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Args: order, threads (0 = all). OpenBLAS runs first so the ratio can be formed.
void lu_sizes(benchmark::internal::Benchmark* b) {
    for (const int n : {1000, 2000, 3000}) b->Args({n, 0});
    b->Args({3000, 4});
    for (const int n : {1000, 2000, 3000}) b->Args({n, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->ComputeStatistics("min", least);
}
#if KALVOR_HAVE_OPENBLAS
BENCHMARK(BM_OpenBlasZgetrf)->Apply(lu_sizes);
#endif
BENCHMARK(BM_LuDouble)->Apply(lu_sizes);
BENCHMARK(BM_LuExtended)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({3000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
