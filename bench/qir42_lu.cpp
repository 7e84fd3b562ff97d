// qir42 in-core LU: the blocked factr against the column reference and, as an anchor,
// LAPACK zgetrf of OpenBLAS on one thread (when available), N = 500 .. 3000; the
// blocked factr also on all threads, against its own one-thread time. The matrix
// product that carries most of the flops is timed alone in the shape of one update of
// the factorisation, the product chain in that of one set of the out-of-core
// factorisation, one panel alone at the in-core and out-of-core widths, and the
// triangular solve of an in-core panel and of a whole out-of-core block. Wall time
// per call (the copy of the matrix is not timed); the "gflops" counter counts 8/3 N^3
// real flops for a factorisation, 8 m n k for a product and 4 m^2 n for a solve.
//
// Run single-threaded comparisons on a quiet machine, or repeat and take the best:
//     bench_qir42_lu --benchmark_filter="(zgetrf|blocked|gemm).*/1/real" --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "lu_entries.hpp"
#include "platform/available_cores.hpp"
#include "platform/dispatch.hpp"
#include "qir42/common/array.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_column.hpp"
#include "qir42/solution/lu_kernels.hpp"

namespace {

using qir42::complex;

std::vector<complex> random_matrix(int rows, int cols) {
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<complex> a(static_cast<std::size_t>(rows) * cols);
    for (auto& v : a) v = complex(u(gen), u(gen));
    return a;
}

int all_threads() { return static_cast<int>(platform::available_cores()); }

// Threads of the second argument: 0 stands for all of them.
void use_threads(const benchmark::State& state) {
    const int threads = static_cast<int>(state.range(1));
    platform::set_thread_count(static_cast<std::size_t>(threads == 0 ? all_threads() : threads));
}

template <class Factor>
void run(benchmark::State& state, Factor factor) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<complex> original = random_matrix(n, n);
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
    use_threads(state);
    run(state, [](int n, complex* a, std::int32_t* ip) { qir42::factr(n, a, ip, n); });
}
void BM_reference(benchmark::State& state) {
    run(state, [](int n, complex* a, std::int32_t* ip) { qir42::factr_columns(n, a, ip, n); });
}
#if KALVOR_HAVE_OPENBLAS
void BM_zgetrf(benchmark::State& state) {
    openblas_set_num_threads(1);
    run(state, [](int n, complex* a, std::int32_t* ip) {
        int info = 0;
        zgetrf_(&n, &n, a, &n, ip, &info);
    });
}
BENCHMARK(BM_zgetrf)
    ->ArgsProduct({{500, 1000, 2000, 3000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// C(N x N) -= A(N x 64) B(64 x N), the trailing update of one panel.
void BM_gemm_minus(benchmark::State& state) {
    use_threads(state);
    const int n = static_cast<int>(state.range(0));
    constexpr int kDepth = 64;
    const std::vector<complex> a = random_matrix(n, kDepth), b = random_matrix(kDepth, n);
    std::vector<complex> c = random_matrix(n, n);
    for (auto _ : state) {
        qir42::lu_kernels::gemm_minus(n, n, kDepth, a.data(), n, b.data(), kDepth, c.data(), n);
        benchmark::DoNotOptimize(c.data());
    }
    state.counters["gflops"] = benchmark::Counter(8.0 * n * static_cast<double>(n) * kDepth,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// The product chain of the out-of-core factorisation in the shape of one set of four
// earlier 41-column blocks applied to a group of 656 columns, m rows below them: the
// blocks' multipliers, as laid out in the factorisation's work area (one array, large
// pages where the system grants them), against the rows of the group beside them copied
// side by side; its tiles shared over the pool. The copy is not timed.
void BM_gemm_minus_chain(benchmark::State& state) {
    use_threads(state);
    const int m = static_cast<int>(state.range(0));
    constexpr int kBlock = 41, kCount = 4, kGroup = 656;
    const int ld = m + kCount * kBlock;
    const std::vector<complex> values = random_matrix(ld, kGroup + kCount * kBlock);
    qir42::array1<complex> space;
    if (!space.allocate(static_cast<std::int64_t>(values.size()))) {
        state.SkipWithError("no memory");
        return;
    }
    std::copy(values.begin(), values.end(), space.data());
    complex* group = space.data();
    std::vector<complex> rows(static_cast<std::size_t>(kBlock) * kGroup * kCount);
    std::vector<const complex*> lower, upper;
    for (int t = 0; t < kCount; ++t) {
        lower.push_back(group + static_cast<std::ptrdiff_t>(kGroup + t * kBlock) * ld + kCount * kBlock);
        complex* copy = rows.data() + static_cast<std::ptrdiff_t>(kBlock) * kGroup * t;
        for (int j = 0; j < kGroup; ++j)
            std::copy_n(group + t * kBlock + static_cast<std::ptrdiff_t>(j) * ld, kBlock, copy + j * kBlock);
        upper.push_back(copy);
    }
    const qir42::lu_kernels::ChainItems tiles = qir42::lu_kernels::chain_items(m, kGroup, kBlock, kCount);
    for (auto _ : state) {
        platform::parallel_for(static_cast<std::size_t>(tiles.count()), [&](std::size_t tile) {
            qir42::lu_kernels::gemm_minus_chain_item(tiles, static_cast<int>(tile), m, kGroup, kBlock, kCount,
                                                     lower.data(), ld, upper.data(), group + kCount * kBlock, ld);
        });
        benchmark::DoNotOptimize(group);
    }
    state.counters["gflops"] =
        benchmark::Counter(8.0 * m * kGroup * kBlock * kCount, benchmark::Counter::kIsIterationInvariantRate);
}

// One panel of the factorisation alone, on the calling thread: m rows by a block's width
// (41, the width of the out-of-core blocks of the 3000-segment MX 500 run) or the in-core 64.
void BM_panel(benchmark::State& state) {
    platform::set_thread_count(1);
    const int m = static_cast<int>(state.range(0)), width = static_cast<int>(state.range(1));
    const std::vector<complex> original = random_matrix(m, width);
    std::vector<complex> a;
    std::vector<std::int32_t> piv(static_cast<std::size_t>(width));
    for (auto _ : state) {
        state.PauseTiming();
        a = original;
        state.ResumeTiming();
        qir42::lu_detail::factor_by_panels({m, width, width, 0, "FACTR"}, a.data(), m, piv.data(), {});
        benchmark::DoNotOptimize(a.data());
    }
}

// The triangular solve of one earlier block applied to a later one: an in-core panel's
// 64 rows, or a whole out-of-core block of the default matrix storage (3515 rows of an
// 8001-unknown structure), against n columns; all threads.
void BM_trsm(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    platform::set_thread_count(static_cast<std::size_t>(all_threads()));
    // L where the factorisation keeps it: one large array, on large pages where granted.
    const std::vector<complex> values = random_matrix(m, m);
    qir42::array1<complex> l;
    if (!l.allocate(static_cast<std::int64_t>(values.size()))) {
        state.SkipWithError("no memory");
        return;
    }
    std::copy(values.begin(), values.end(), l.data());
    for (int i = 0; i < m; ++i) l.data()[static_cast<std::size_t>(i) * m + i] = 1.0;
    const std::vector<complex> original = random_matrix(m, n);
    std::vector<complex> b;
    for (auto _ : state) {
        state.PauseTiming();
        b = original;
        state.ResumeTiming();
        qir42::lu_kernels::trsm_unit_lower(m, n, l.data(), m, b.data(), m);
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["gflops"] = benchmark::Counter(4.0 * m * static_cast<double>(m) * n,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_blocked)
    ->ArgsProduct({{500, 1000, 2000, 3000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_gemm_minus)->ArgsProduct({{1000, 3000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_gemm_minus_chain)
    ->ArgsProduct({{600, 1500, 2800}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_panel)->ArgsProduct({{1000, 3000}, {41, 64}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_trsm)->Args({64, 3000})->Args({3515, 971})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_reference)
    ->ArgsProduct({{500, 1000, 2000, 3000}, {1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
