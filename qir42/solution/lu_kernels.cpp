// Dense complex kernels of the blocked LU: see lu_kernels.hpp.
//
// gemm_minus: C is cut into tiles of kRows x kStripe elements, one work item each;
// within an item, outermost first:
//     depth in slices of kDepth       B slice packed: kDepth x kStripe
//       A slice packed: kRows x kDepth
//         micro-tiles                 C tile -= A micro-panel * B micro-panel
// The packed panels hold real and imaginary parts apart, so that the vector path
// takes four rows of one column in one register. Both paths compute, per element of a
// slice, s = 0; s += (ar br - ai bi, ar bi + ai br) in depth order; C -= s.
#include "qir42/solution/lu_kernels.hpp"

#include <immintrin.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/dispatch.hpp"
#include "qir42/common/stop_request.hpp"

namespace qir42::lu_kernels {
namespace {

constexpr int kMr = 4;       // rows of a micro-tile (one vector of four doubles)
constexpr int kNr = 4;       // columns of a micro-tile
constexpr int kDepth = 128;  // depth slice: fixes the summation order, do not change
constexpr int kRows = 192;   // rows of C per work item (multiple of kMr)
constexpr int kStripe = 96;  // columns of C per work item (multiple of kNr)
constexpr double kParallelFlops = 1 << 22;  // below this a call runs on the calling thread alone

bool has_avx2() { return __builtin_cpu_supports("avx2"); }

Path& chosen() {
    static Path path = has_avx2() ? Path::Avx2 : Path::Plain;
    return path;
}

// Runs fn(0 .. count-1) over the pool when the call is worth it, else in order here.
void share(double flops, std::size_t count, const std::function<void(std::size_t)>& fn) {
    if (flops < kParallelFlops || count < 2) {
        for (std::size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    platform::parallel_for(count, fn);
}

// Packed A: for each micro-panel of kMr rows, for each p: kMr real parts then kMr
// imaginary parts. Rows beyond m are zero. Read down each column of A (contiguous),
// since walking a micro-panel across k columns touches k pages.
void pack_a(int m, int k, const complex* a, int lda, double* out) {
    const int panels = (m + kMr - 1) / kMr;
    for (int p = 0; p < k; ++p) {
        const complex* col = a + static_cast<std::ptrdiff_t>(p) * lda;
        for (int t = 0; t < panels; ++t) {
            double* dst = out + 2 * kMr * (static_cast<std::ptrdiff_t>(t) * k + p);
            const int i0 = t * kMr, rows = std::min(kMr, m - i0);
            for (int i = 0; i < kMr; ++i) {
                dst[i] = i < rows ? col[i0 + i].real() : 0.0;
                dst[kMr + i] = i < rows ? col[i0 + i].imag() : 0.0;
            }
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

// The sums of one micro-tile into C (rows x cols of at most kMr x kNr).
void subtract_tile(const double (&re)[kNr][kMr], const double (&im)[kNr][kMr], complex* c, int ldc, int rows,
                   int cols) {
    for (int j = 0; j < cols; ++j) {
        complex* col = c + static_cast<std::ptrdiff_t>(j) * ldc;
        for (int i = 0; i < rows; ++i) col[i] -= complex(re[j][i], im[j][i]);
    }
}

void micro_plain(int k, const double* ap, const double* bp, complex* c, int ldc, int rows, int cols) {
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
    subtract_tile(re, im, c, ldc, rows, cols);
}

// The same operations as micro_plain, four rows at a time. AVX2 without FMA: the
// products and sums stay separate, as in the plain path.
__attribute__((target("avx2"))) void micro_avx2(int k, const double* ap, const double* bp, complex* c, int ldc,
                                                int rows, int cols) {
    __m256d re0 = _mm256_setzero_pd(), re1 = re0, re2 = re0, re3 = re0;
    __m256d im0 = re0, im1 = re0, im2 = re0, im3 = re0;
    for (int p = 0; p < k; ++p) {
        const __m256d ar = _mm256_loadu_pd(ap + 2 * kMr * p);
        const __m256d ai = _mm256_loadu_pd(ap + 2 * kMr * p + kMr);
        const double* b = bp + 2 * kNr * p;
        __m256d br = _mm256_broadcast_sd(b + 0), bi = _mm256_broadcast_sd(b + kNr + 0);
        re0 = _mm256_add_pd(re0, _mm256_sub_pd(_mm256_mul_pd(ar, br), _mm256_mul_pd(ai, bi)));
        im0 = _mm256_add_pd(im0, _mm256_add_pd(_mm256_mul_pd(ar, bi), _mm256_mul_pd(ai, br)));
        br = _mm256_broadcast_sd(b + 1), bi = _mm256_broadcast_sd(b + kNr + 1);
        re1 = _mm256_add_pd(re1, _mm256_sub_pd(_mm256_mul_pd(ar, br), _mm256_mul_pd(ai, bi)));
        im1 = _mm256_add_pd(im1, _mm256_add_pd(_mm256_mul_pd(ar, bi), _mm256_mul_pd(ai, br)));
        br = _mm256_broadcast_sd(b + 2), bi = _mm256_broadcast_sd(b + kNr + 2);
        re2 = _mm256_add_pd(re2, _mm256_sub_pd(_mm256_mul_pd(ar, br), _mm256_mul_pd(ai, bi)));
        im2 = _mm256_add_pd(im2, _mm256_add_pd(_mm256_mul_pd(ar, bi), _mm256_mul_pd(ai, br)));
        br = _mm256_broadcast_sd(b + 3), bi = _mm256_broadcast_sd(b + kNr + 3);
        re3 = _mm256_add_pd(re3, _mm256_sub_pd(_mm256_mul_pd(ar, br), _mm256_mul_pd(ai, bi)));
        im3 = _mm256_add_pd(im3, _mm256_add_pd(_mm256_mul_pd(ar, bi), _mm256_mul_pd(ai, br)));
    }
    double re[kNr][kMr], im[kNr][kMr];
    _mm256_storeu_pd(re[0], re0);
    _mm256_storeu_pd(re[1], re1);
    _mm256_storeu_pd(re[2], re2);
    _mm256_storeu_pd(re[3], re3);
    _mm256_storeu_pd(im[0], im0);
    _mm256_storeu_pd(im[1], im1);
    _mm256_storeu_pd(im[2], im2);
    _mm256_storeu_pd(im[3], im3);
    subtract_tile(re, im, c, ldc, rows, cols);
}

using MicroKernel = void (*)(int, const double*, const double*, complex*, int, int, int);

// One work item of gemm_minus: the m x n tile of C at c.
void gemm_tile(MicroKernel micro, int m, int n, int k, const complex* a, int lda, const complex* b, int ldb,
               complex* c, int ldc) {
    // Packing space of the calling thread, kept from call to call: fresh pages for every
    // tile would cost more than packing them.
    thread_local std::vector<double> bpack(2 * static_cast<std::size_t>(kDepth) * kStripe);
    thread_local std::vector<double> apack(2 * static_cast<std::size_t>(kDepth) * kRows);
    for (int p0 = 0; p0 < k; p0 += kDepth) {
        const int kk = std::min(kDepth, k - p0);
        pack_b(kk, n, b + p0, ldb, bpack.data());
        pack_a(m, kk, a + static_cast<std::ptrdiff_t>(p0) * lda, lda, apack.data());
        for (int j = 0; j < n; j += kNr) {
            const double* bp = bpack.data() + 2 * static_cast<std::ptrdiff_t>(kNr) * kk * (j / kNr);
            for (int i = 0; i < m; i += kMr) {
                const double* ap = apack.data() + 2 * static_cast<std::ptrdiff_t>(kMr) * kk * (i / kMr);
                micro(kk, ap, bp, c + i + static_cast<std::ptrdiff_t>(j) * ldc, ldc, std::min(kMr, m - i),
                      std::min(kNr, n - j));
            }
        }
    }
}

}  // namespace

void gemm_minus(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                int ldc) {
    if (m <= 0 || n <= 0 || k <= 0) return;
    poll_stop_request();  // on the run's thread, before the work is shared out
    const MicroKernel micro = chosen() == Path::Avx2 ? micro_avx2 : micro_plain;
    const int row_tiles = (m + kRows - 1) / kRows;
    const int col_tiles = (n + kStripe - 1) / kStripe;
    share(8.0 * m * n * k, static_cast<std::size_t>(row_tiles) * col_tiles, [&](std::size_t item) {
        const int i0 = static_cast<int>(item % row_tiles) * kRows;
        const int j0 = static_cast<int>(item / row_tiles) * kStripe;
        gemm_tile(micro, std::min(kRows, m - i0), std::min(kStripe, n - j0), k, a + i0, lda,
                  b + static_cast<std::ptrdiff_t>(j0) * ldb, ldb,
                  c + i0 + static_cast<std::ptrdiff_t>(j0) * ldc, ldc);
    });
}

void trsm_unit_lower(int m, int n, const complex* l, int ldl, complex* b, int ldb) {
    if (m <= 0 || n <= 0) return;
    constexpr int kColumns = 16;
    const int items = (n + kColumns - 1) / kColumns;
    share(4.0 * m * m * n, static_cast<std::size_t>(items), [&](std::size_t item) {
        const int j0 = static_cast<int>(item) * kColumns;
        for (int j = j0; j < std::min(n, j0 + kColumns); ++j) {
            complex* x = b + static_cast<std::ptrdiff_t>(j) * ldb;
            for (int i = 0; i < m; ++i) {
                const complex xi = x[i];
                const complex* li = l + static_cast<std::ptrdiff_t>(i) * ldl;
                for (int r = i + 1; r < m; ++r) x[r] -= li[r] * xi;
            }
        }
    });
}

void swap_rows(complex* a, int lda, const std::int32_t* piv, int count, int j0, int j1) {
    if (j0 >= j1 || count <= 0) return;
    constexpr int kColumns = 64;
    const int items = (j1 - j0 + kColumns - 1) / kColumns;
    // A swap moves two numbers: weigh it like a few flops.
    share(16.0 * count * (j1 - j0), static_cast<std::size_t>(items), [&](std::size_t item) {
        const int first = j0 + static_cast<int>(item) * kColumns;
        for (int j = first; j < std::min(j1, first + kColumns); ++j) {
            complex* col = a + static_cast<std::ptrdiff_t>(j) * lda;
            for (int r = 0; r < count; ++r)
                if (piv[r] != r) std::swap(col[r], col[piv[r]]);
        }
    });
}

bool use_path(Path which) {
    switch (which) {
        case Path::Best:
            chosen() = has_avx2() ? Path::Avx2 : Path::Plain;
            return true;
        case Path::Avx2:
            if (!has_avx2()) return false;
            chosen() = Path::Avx2;
            return true;
        case Path::Plain:
            chosen() = Path::Plain;
            return true;
    }
    return false;
}

const char* path_name() { return chosen() == Path::Avx2 ? "avx2" : "plain"; }

}  // namespace qir42::lu_kernels
