// Dense complex kernels of the blocked LU: see lu_kernels.hpp.
//
// gemm_minus loops, outermost first:
//   columns of C in stripes of kStripe (one task each)
//     depth in slices of kDepth       B slice packed: kDepth x kStripe
//       rows in slices of kRows       A slice packed: kRows x kDepth
//         kMr x kNr micro-tiles       C tile -= A micro-panel * B micro-panel
#include "qir42/solution/lu_kernels.hpp"

#include <algorithm>
#include <thread>
#include <vector>

#include "qir42/common/stop_request.hpp"

namespace qir42::lu_kernels {
namespace {

constexpr int kMr = 4;       // rows of a micro-tile
constexpr int kNr = 2;       // columns of a micro-tile
constexpr int kDepth = 128;  // inner-product length held in cache
constexpr int kRows = 192;   // rows of A packed at once
constexpr int kStripe = 96;  // columns of C per task
constexpr int kMinFlopsPerThread = 1 << 22;

// Packed A: for each micro-panel of kMr rows, for each p: kMr real parts then kMr
// imaginary parts. Rows beyond m are zero.
void pack_a(int m, int k, const complex* a, int lda, double* out) {
    for (int i0 = 0; i0 < m; i0 += kMr) {
        const int rows = std::min(kMr, m - i0);
        for (int p = 0; p < k; ++p) {
            const complex* col = a + i0 + static_cast<std::ptrdiff_t>(p) * lda;
            for (int i = 0; i < kMr; ++i) {
                out[i] = i < rows ? col[i].real() : 0.0;
                out[kMr + i] = i < rows ? col[i].imag() : 0.0;
            }
            out += 2 * kMr;
        }
    }
}

// Packed B: for each micro-panel of kNr columns, for each p: kNr real parts then kNr
// imaginary parts. Columns beyond n are zero.
void pack_b(int k, int n, const complex* b, int ldb, double* out) {
    for (int j0 = 0; j0 < n; j0 += kNr) {
        const int cols = std::min(kNr, n - j0);
        for (int p = 0; p < k; ++p) {
            for (int j = 0; j < kNr; ++j) {
                const complex v = j < cols ? b[p + static_cast<std::ptrdiff_t>(j0 + j) * ldb] : complex(0.0);
                out[j] = v.real();
                out[kNr + j] = v.imag();
            }
            out += 2 * kNr;
        }
    }
}

// C tile (rows x cols of at most kMr x kNr) -= sum over p of A(:, p) B(p, :).
void micro_kernel(int k, const double* ap, const double* bp, complex* c, int ldc, int rows, int cols) {
    double re[kNr][kMr] = {};
    double im[kNr][kMr] = {};
    for (int p = 0; p < k; ++p) {
        const double* ar = ap + 2 * kMr * p;
        const double* ai = ar + kMr;
        const double* br = bp + 2 * kNr * p;
        const double* bi = br + kNr;
        for (int j = 0; j < kNr; ++j) {
            for (int i = 0; i < kMr; ++i) {
                re[j][i] += ar[i] * br[j] - ai[i] * bi[j];
                im[j][i] += ar[i] * bi[j] + ai[i] * br[j];
            }
        }
    }
    for (int j = 0; j < cols; ++j) {
        complex* col = c + static_cast<std::ptrdiff_t>(j) * ldc;
        for (int i = 0; i < rows; ++i) col[i] -= complex(re[j][i], im[j][i]);
    }
}

void gemm_stripe(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                 int ldc) {
    std::vector<double> bpack(2 * static_cast<std::size_t>(kDepth) * (kStripe + kNr));
    std::vector<double> apack(2 * static_cast<std::size_t>(kDepth) * (kRows + kMr));
    for (int p0 = 0; p0 < k; p0 += kDepth) {
        const int kk = std::min(kDepth, k - p0);
        pack_b(kk, n, b + p0, ldb, bpack.data());
        for (int i0 = 0; i0 < m; i0 += kRows) {
            const int mm = std::min(kRows, m - i0);
            pack_a(mm, kk, a + i0 + static_cast<std::ptrdiff_t>(p0) * lda, lda, apack.data());
            for (int j = 0; j < n; j += kNr) {
                const double* bp = bpack.data() + 2 * static_cast<std::ptrdiff_t>(kNr) * kk * (j / kNr);
                for (int i = 0; i < mm; i += kMr) {
                    const double* ap = apack.data() + 2 * static_cast<std::ptrdiff_t>(kMr) * kk * (i / kMr);
                    micro_kernel(kk, ap, bp, c + i0 + i + static_cast<std::ptrdiff_t>(j) * ldc, ldc,
                                 std::min(kMr, mm - i), std::min(kNr, n - j));
                }
            }
        }
    }
}

int worker_count() {
    static const int count = [] {
        const unsigned hw = std::thread::hardware_concurrency();
        return static_cast<int>(std::clamp(hw, 1u, 8u));
    }();
    return count;
}

}  // namespace

void gemm_minus(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                int ldc) {
    if (m <= 0 || n <= 0 || k <= 0) return;
    const int stripes = (n + kStripe - 1) / kStripe;
    const double flops = 8.0 * m * n * k;
    const int threads =
        std::min({worker_count(), stripes, std::max(1, static_cast<int>(flops / kMinFlopsPerThread))});
    auto run = [&](int first, int step) {
        for (int s = first; s < stripes; s += step) {
            // On the run's thread only (a worker's poll does nothing): the workers finish
            // their stripes and are joined as the stop unwinds.
            poll_stop_request();
            const int j0 = s * kStripe;
            const int nn = std::min(kStripe, n - j0);
            gemm_stripe(m, nn, k, a, lda, b + static_cast<std::ptrdiff_t>(j0) * ldb, ldb,
                        c + static_cast<std::ptrdiff_t>(j0) * ldc, ldc);
        }
    };
    if (threads <= 1) {
        run(0, 1);
        return;
    }
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) pool.emplace_back(run, t, threads);
    run(0, threads);
}

void trsm_unit_lower(int m, int n, const complex* l, int ldl, complex* b, int ldb) {
    for (int j = 0; j < n; ++j) {
        complex* x = b + static_cast<std::ptrdiff_t>(j) * ldb;
        for (int i = 0; i < m; ++i) {
            const complex xi = x[i];
            const complex* li = l + static_cast<std::ptrdiff_t>(i) * ldl;
            for (int r = i + 1; r < m; ++r) x[r] -= li[r] * xi;
        }
    }
}

}  // namespace qir42::lu_kernels
