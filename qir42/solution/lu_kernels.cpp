// Dense complex kernels of the blocked LU: see lu_kernels.hpp.
//
// gemm_minus, outermost first:
//     depth in slices of kDepth       B slice copied once: contiguous columns
//       work items: tiles of C        A slice packed: the item's rows x kDepth
//         micro-panels of kNr columns B micro-panel packed: kDepth x kNr
//           micro-tiles of kMr rows   C micro-tile -= A micro-panel * B micro-panel
// The items have as many rows as keep their A slice in the second-level cache and
// stripes of columns as wide as the number of threads allows.
// The packed A holds real and imaginary parts apart, so that the vector path takes
// four rows of one column in one register; the packed B holds every number four times
// over (real part x4, imaginary part x4), so that the vector path reads it with plain
// loads: a broadcast from memory costs this processor family more than a load, and
// the micro-tile is bound by the number of operations it issues, not by its products.
// The B micro-panel (depth x kNr x 64 bytes: 24 KB at the depth 64 of the in-core
// factorisation) stays in the first-level cache while the micro-tiles walk down the A
// slice; a 4 x 6 micro-tile keeps twelve sums and the two A vectors in registers.
// Both paths compute, per element of a slice,
// s = 0; s += (ar br - ai bi, ar bi + ai br) in depth order; C -= s.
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

constexpr int kMr = 4;                     // rows of a micro-tile (one vector of four doubles)
constexpr int kNr = 6;                     // columns of a micro-tile
constexpr int kDepth = 128;                // depth slice: fixes the summation order, do not change
constexpr int kPackedABytes = 384 * 1024;  // an item's packed A slice, within the L2 cache
constexpr int kItemsPerThread = 4;         // work items per thread, for an even share at the end
constexpr int kMinStripe = 48;             // columns of C per work item, at least (but for a narrower C)
constexpr int kMinRows = 64;               // rows of C per work item, at least (but for a shorter C)
constexpr int kBWidth = 8;  // doubles per number of the packed B: real part x4, imaginary part x4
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

// Packed B micro-panel of `cols` (at most kNr) columns: for each p, for each of the kNr
// columns, the real part four times then the imaginary part four times. Columns beyond
// `cols` are zero.
void pack_b(int k, int cols, const complex* b, int ldb, double* out) {
    for (int p = 0; p < k; ++p) {
        for (int j = 0; j < kNr; ++j) {
            const complex v = j < cols ? b[p + static_cast<std::ptrdiff_t>(j) * ldb] : complex(0.0);
            std::fill_n(out, 4, v.real());
            std::fill_n(out + 4, 4, v.imag());
            out += kBWidth;
        }
    }
}

// pack_a and pack_b with vector moves; the same packed numbers.
__attribute__((target("avx2"))) void pack_a_avx2(int m, int k, const complex* a, int lda, double* out) {
    const int full = m / kMr;
    for (int p = 0; p < k; ++p) {
        const double* col = reinterpret_cast<const double*>(a + static_cast<std::ptrdiff_t>(p) * lda);
        for (int t = 0; t < full; ++t) {
            double* dst = out + 2 * kMr * (static_cast<std::ptrdiff_t>(t) * k + p);
            const __m256d c01 = _mm256_loadu_pd(col + 2 * kMr * t);      // r0 i0 r1 i1
            const __m256d c23 = _mm256_loadu_pd(col + 2 * kMr * t + 4);  // r2 i2 r3 i3
            const __m256d lo = _mm256_permute2f128_pd(c01, c23, 0x20);   // r0 i0 r2 i2
            const __m256d hi = _mm256_permute2f128_pd(c01, c23, 0x31);   // r1 i1 r3 i3
            _mm256_storeu_pd(dst, _mm256_unpacklo_pd(lo, hi));
            _mm256_storeu_pd(dst + kMr, _mm256_unpackhi_pd(lo, hi));
        }
    }
    if (full * kMr < m) {
        const int done = full * kMr;
        pack_a(m - done, k, a + done, lda, out + 2 * kMr * static_cast<std::ptrdiff_t>(full) * k);
    }
}

__attribute__((target("avx2"))) void pack_b_avx2(int k, int cols, const complex* b, int ldb, double* out) {
    if (cols < kNr) {
        pack_b(k, cols, b, ldb, out);
        return;
    }
    for (int j = 0; j < kNr; ++j) {
        const double* col = reinterpret_cast<const double*>(b + static_cast<std::ptrdiff_t>(j) * ldb);
        double* dst = out + kBWidth * j;
        for (int p = 0; p < k; ++p) {
            _mm256_store_pd(dst, _mm256_broadcast_sd(col + 2 * p));
            _mm256_store_pd(dst + 4, _mm256_broadcast_sd(col + 2 * p + 1));
            dst += kBWidth * kNr;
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
        for (int j = 0; j < kNr; ++j) {
            const double br = bp[kBWidth * (kNr * p + j)];
            const double bi = bp[kBWidth * (kNr * p + j) + 4];
            for (int i = 0; i < kMr; ++i) {
                re[j][i] += ar[i] * br - ai[i] * bi;
                im[j][i] += ar[i] * bi + ai[i] * br;
            }
        }
    }
    subtract_tile(re, im, c, ldc, rows, cols);
}

// The same operations as micro_plain, four rows at a time. AVX2 without FMA: the
// products and sums stay separate, as in the plain path.
__attribute__((target("avx2"))) void micro_avx2(int k, const double* ap, const double* bp, complex* c,
                                                int ldc, int rows, int cols) {
    __m256d re[kNr], im[kNr];
#pragma GCC unroll 8
    for (int j = 0; j < kNr; ++j) re[j] = im[j] = _mm256_setzero_pd();
    for (int p = 0; p < k; ++p) {
        const __m256d ar = _mm256_load_pd(ap + 2 * kMr * p);
        const __m256d ai = _mm256_load_pd(ap + 2 * kMr * p + kMr);
        const double* b = bp + kBWidth * kNr * p;
#pragma GCC unroll 8
        for (int j = 0; j < kNr; ++j) {
            const __m256d br = _mm256_load_pd(b + kBWidth * j), bi = _mm256_load_pd(b + kBWidth * j + 4);
            re[j] = _mm256_add_pd(re[j], _mm256_sub_pd(_mm256_mul_pd(ar, br), _mm256_mul_pd(ai, bi)));
            im[j] = _mm256_add_pd(im[j], _mm256_add_pd(_mm256_mul_pd(ar, bi), _mm256_mul_pd(ai, br)));
        }
    }
    if (rows == kMr && cols == kNr) {
        // Interleave each column's sums back into complex numbers and subtract them.
#pragma GCC unroll 8
        for (int j = 0; j < kNr; ++j) {
            double* col = reinterpret_cast<double*>(c + static_cast<std::ptrdiff_t>(j) * ldc);
            const __m256d lo = _mm256_unpacklo_pd(re[j], im[j]);  // r0 i0 r2 i2
            const __m256d hi = _mm256_unpackhi_pd(re[j], im[j]);  // r1 i1 r3 i3
            _mm256_storeu_pd(col, _mm256_sub_pd(_mm256_loadu_pd(col), _mm256_permute2f128_pd(lo, hi, 0x20)));
            _mm256_storeu_pd(col + 4,
                             _mm256_sub_pd(_mm256_loadu_pd(col + 4), _mm256_permute2f128_pd(lo, hi, 0x31)));
        }
        return;
    }
    double re_out[kNr][kMr], im_out[kNr][kMr];
#pragma GCC unroll 8
    for (int j = 0; j < kNr; ++j) {
        _mm256_storeu_pd(re_out[j], re[j]);
        _mm256_storeu_pd(im_out[j], im[j]);
    }
    subtract_tile(re_out, im_out, c, ldc, rows, cols);
}

// The inner loops of one kernel path.
struct Kernels {
    void (*pack_a)(int m, int k, const complex* a, int lda, double* out);
    void (*pack_b)(int k, int cols, const complex* b, int ldb, double* out);
    void (*micro)(int k, const double* ap, const double* bp, complex* c, int ldc, int rows, int cols);
};
constexpr Kernels kPlain{pack_a, pack_b, micro_plain};
constexpr Kernels kAvx2{pack_a_avx2, pack_b_avx2, micro_avx2};

// Packing space of the calling thread, kept from call to call: fresh pages for every
// call would cost more than the packing. Aligned for the vector loads.
struct alignas(64) Line {
    double v[8];
};
double* packing_space(std::vector<Line>& space, std::size_t doubles) {
    if (space.size() * 8 < doubles) space.resize((doubles + 7) / 8);
    return space.data()->v;
}

// One work item of gemm_minus, one depth slice of kk: the m x n tile of C at c, with B
// the slice's copy (column j at b + j kk, columns padded with zeros to a multiple of kNr).
void gemm_tile(const Kernels& kernels, int m, int n, int kk, const complex* a, int lda, const complex* b,
               complex* c, int ldc) {
    thread_local std::vector<Line> bspace, aspace;
    double* const bp = packing_space(bspace, static_cast<std::size_t>(kBWidth) * kNr * kk);
    double* const packed_a =
        packing_space(aspace, 2 * static_cast<std::size_t>(kk) * ((m + kMr - 1) / kMr * kMr));
    kernels.pack_a(m, kk, a, lda, packed_a);
    for (int j = 0; j < n; j += kNr) {
        const int cols = std::min(kNr, n - j);
        kernels.pack_b(kk, kNr, b + static_cast<std::ptrdiff_t>(j) * kk, kk, bp);
        for (int i = 0; i < m; i += kMr) {
            const double* ap = packed_a + 2 * static_cast<std::ptrdiff_t>(kMr) * kk * (i / kMr);
            kernels.micro(kk, ap, bp, c + i + static_cast<std::ptrdiff_t>(j) * ldc, ldc, std::min(kMr, m - i),
                          cols);
        }
    }
}

// One tile of a product chain: the m x n tile of C at c takes the products' depth
// slices in turn, micro-panel by micro-panel, the packed A of every slice kept.
void chain_tile(const Kernels& kernels, int m, int n, int k, int count, const complex* const* a, int lda,
                const complex* const* b, int ldb, complex* c, int ldc) {
    thread_local std::vector<Line> bspace, aspace;
    const int slices_per_product = (k + kDepth - 1) / kDepth;
    const std::size_t panel_doubles = 2 * static_cast<std::size_t>(k) * ((m + kMr - 1) / kMr * kMr);
    double* const bp = packing_space(bspace, static_cast<std::size_t>(kBWidth) * kNr * std::min(k, kDepth));
    double* const packed_a = packing_space(aspace, panel_doubles * count);
    for (int t = 0; t < count; ++t)
        for (int p0 = 0; p0 < k; p0 += kDepth)
            kernels.pack_a(m, std::min(kDepth, k - p0), a[t] + static_cast<std::ptrdiff_t>(p0) * lda, lda,
                           packed_a + panel_doubles * t + 2 * static_cast<std::size_t>(p0) * ((m + kMr - 1) / kMr * kMr));
    for (int j = 0; j < n; j += kNr) {
        const int cols = std::min(kNr, n - j);
        for (int s = 0; s < count * slices_per_product; ++s) {
            const int t = s / slices_per_product, p0 = (s % slices_per_product) * kDepth;
            const int kk = std::min(kDepth, k - p0);
            kernels.pack_b(kk, cols, b[t] + p0 + static_cast<std::ptrdiff_t>(j) * ldb, ldb, bp);
            const double* slice_a =
                packed_a + panel_doubles * t + 2 * static_cast<std::size_t>(p0) * ((m + kMr - 1) / kMr * kMr);
            for (int i = 0; i < m; i += kMr)
                kernels.micro(kk, slice_a + 2 * static_cast<std::ptrdiff_t>(kMr) * kk * (i / kMr), bp,
                              c + i + static_cast<std::ptrdiff_t>(j) * ldc, ldc, std::min(kMr, m - i), cols);
        }
    }
}

// --- trsm_unit_lower -------------------------------------------------------------------
// Each element x(r) of a column takes x(r) -= l(r, i) x(i) for i = 0 .. r-1 in order, the
// product formed as (lr xr - li xi, lr xi + li xr), on either path.

constexpr int kSolveColumns = 4;  // columns of B the vector path takes at once

// Rows [r0, r1) of column x, each against all rows above it, one element at a time.
void solve_rows_plain(int r0, int r1, const complex* l, int ldl, complex* x) {
    for (int r = r0; r < r1; ++r)
        for (int i = 0; i < r; ++i) x[r] -= l[r + static_cast<std::ptrdiff_t>(i) * ldl] * x[i];
}

// Column x whole, the original loop order (row i's contribution to all rows below).
void solve_column_plain(int m, const complex* l, int ldl, complex* x) {
    for (int i = 0; i < m; ++i) {
        const complex xi = x[i];
        const complex* li = l + static_cast<std::ptrdiff_t>(i) * ldl;
        for (int r = i + 1; r < m; ++r) x[r] -= li[r] * xi;
    }
}

// Four consecutive complex numbers at p as their real and imaginary parts.
__attribute__((target("avx2"))) inline void load_split(const complex* p, __m256d& re, __m256d& im) {
    const double* d = reinterpret_cast<const double*>(p);
    const __m256d c01 = _mm256_loadu_pd(d), c23 = _mm256_loadu_pd(d + 4);
    const __m256d lo = _mm256_permute2f128_pd(c01, c23, 0x20);  // r0 i0 r2 i2
    const __m256d hi = _mm256_permute2f128_pd(c01, c23, 0x31);  // r1 i1 r3 i3
    re = _mm256_unpacklo_pd(lo, hi);
    im = _mm256_unpackhi_pd(lo, hi);
}

__attribute__((target("avx2"))) inline void store_split(complex* p, __m256d re, __m256d im) {
    double* d = reinterpret_cast<double*>(p);
    const __m256d lo = _mm256_unpacklo_pd(re, im);  // r0 i0 r2 i2
    const __m256d hi = _mm256_unpackhi_pd(re, im);  // r1 i1 r3 i3
    _mm256_storeu_pd(d, _mm256_permute2f128_pd(lo, hi, 0x20));
    _mm256_storeu_pd(d + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
}

// The lower triangle of L by tiles of four rows, for the vector path: tile t (rows 4t ..
// 4t+3) holds, for each column i < 4t, the four real parts then the four imaginary parts.
constexpr int kPackedSolveRows = 128;  // larger triangles are read from L as they stand
std::size_t packed_l_offset(int tile) { return 16 * static_cast<std::size_t>(tile) * (tile - 1); }

void pack_l(int m, const complex* l, int ldl, double* out) {
    for (int t = 1; t < m / kMr; ++t)
        for (int i = 0; i < kMr * t; ++i) {
            double* dst = out + packed_l_offset(t) + 2 * kMr * i;
            for (int r = 0; r < kMr; ++r) {
                const complex v = l[kMr * t + r + static_cast<std::ptrdiff_t>(i) * ldl];
                dst[r] = v.real();
                dst[kMr + r] = v.imag();
            }
        }
}

// kSolveColumns columns of B at x: tiles of four rows top down; a tile takes the rows
// above it one at a time in vectors (in row order), then its own triangle one element
// at a time. Every element sees the same sequence as in solve_column_plain. L comes
// packed (packed_l); the finished rows are kept four times over in `finished`
// (kBWidth doubles per number, m x kSolveColumns numbers) to be read with plain loads.
__attribute__((target("avx2"))) void solve_columns_avx2(int m, const complex* l, int ldl,
                                                        const double* packed_l, complex* x, int ldb,
                                                        double* finished) {
    complex* col[kSolveColumns];
    for (int j = 0; j < kSolveColumns; ++j) col[j] = x + static_cast<std::ptrdiff_t>(j) * ldb;
    int r0 = 0;
    for (; r0 + kMr <= m; r0 += kMr) {
        __m256d re[kSolveColumns], im[kSolveColumns];
#pragma GCC unroll 4
        for (int j = 0; j < kSolveColumns; ++j) load_split(col[j] + r0, re[j], im[j]);
        const double* lp = packed_l + packed_l_offset(r0 / kMr);
        for (int i = 0; i < r0; ++i) {
            const __m256d lr = _mm256_load_pd(lp + 2 * kMr * i), li = _mm256_load_pd(lp + 2 * kMr * i + kMr);
            const double* xi = finished + static_cast<std::ptrdiff_t>(kBWidth) * kSolveColumns * i;
#pragma GCC unroll 4
            for (int j = 0; j < kSolveColumns; ++j) {
                const __m256d xr = _mm256_load_pd(xi + kBWidth * j),
                              xm = _mm256_load_pd(xi + kBWidth * j + 4);
                re[j] = _mm256_sub_pd(re[j], _mm256_sub_pd(_mm256_mul_pd(lr, xr), _mm256_mul_pd(li, xm)));
                im[j] = _mm256_sub_pd(im[j], _mm256_add_pd(_mm256_mul_pd(lr, xm), _mm256_mul_pd(li, xr)));
            }
        }
#pragma GCC unroll 4
        for (int j = 0; j < kSolveColumns; ++j) {
            store_split(col[j] + r0, re[j], im[j]);
            for (int i = r0; i < r0 + kMr - 1; ++i) {
                const complex xi = col[j][i];
                for (int r = i + 1; r < r0 + kMr; ++r)
                    col[j][r] -= l[r + static_cast<std::ptrdiff_t>(i) * ldl] * xi;
            }
            for (int i = r0; i < r0 + kMr; ++i) {
                double* dst = finished + kBWidth * (static_cast<std::ptrdiff_t>(kSolveColumns) * i + j);
                _mm256_store_pd(dst, _mm256_set1_pd(col[j][i].real()));
                _mm256_store_pd(dst + 4, _mm256_set1_pd(col[j][i].imag()));
            }
        }
    }
    for (int j = 0; j < kSolveColumns; ++j) solve_rows_plain(r0, m, l, ldl, col[j]);
}

// One tile of four rows from r0 in kSolveColumns columns of B at x takes the rows i0 ..
// i1 - 1 above it, in order, as in solve_columns_avx2 (the finished values broadcast from
// the columns themselves); its sums go back to B between such calls, exactly.
__attribute__((target("avx2"))) void tile_steps_avx2(const complex* l, int ldl, complex* x, int ldb, int r0,
                                                     int i0, int i1) {
    complex* col[kSolveColumns];
    for (int j = 0; j < kSolveColumns; ++j) col[j] = x + static_cast<std::ptrdiff_t>(j) * ldb;
    __m256d re[kSolveColumns], im[kSolveColumns];
#pragma GCC unroll 4
    for (int j = 0; j < kSolveColumns; ++j) load_split(col[j] + r0, re[j], im[j]);
    for (int i = i0; i < i1; ++i) {
        __m256d lr, li;
        load_split(l + r0 + static_cast<std::ptrdiff_t>(i) * ldl, lr, li);
#pragma GCC unroll 4
        for (int j = 0; j < kSolveColumns; ++j) {
            const double* x_ij = reinterpret_cast<const double*>(col[j] + i);
            const __m256d xr = _mm256_broadcast_sd(x_ij), xm = _mm256_broadcast_sd(x_ij + 1);
            re[j] = _mm256_sub_pd(re[j], _mm256_sub_pd(_mm256_mul_pd(lr, xr), _mm256_mul_pd(li, xm)));
            im[j] = _mm256_sub_pd(im[j], _mm256_add_pd(_mm256_mul_pd(lr, xm), _mm256_mul_pd(li, xr)));
        }
    }
#pragma GCC unroll 4
    for (int j = 0; j < kSolveColumns; ++j) store_split(col[j] + r0, re[j], im[j]);
}

// A triangle too large to pack, against `groups` groups of kSolveColumns columns at x:
// the tiles a block of kSolveBlockRows rows at a time, each block first taking the rows
// above it a chunk of as many at a time (the chunk's L against the block's tiles stays in
// the second-level cache for every group, the chunk's finished values in the first), then
// the block's own rows tile by tile, each tile last its own triangle. Every element takes
// the rows above it in order, as in solve_column_plain.
constexpr int kSolveBlockRows = 128;

__attribute__((target("avx2"))) void solve_blocked_avx2(int m, const complex* l, int ldl, complex* x, int ldb,
                                                        int groups) {
    const auto group = [&](int g) { return x + static_cast<std::ptrdiff_t>(g) * kSolveColumns * ldb; };
    const int tiled = m / kMr * kMr;
    for (int b0 = 0; b0 < tiled; b0 += kSolveBlockRows) {
        const int b1 = std::min(tiled, b0 + kSolveBlockRows);
        for (int i0 = 0; i0 < b0; i0 += kSolveBlockRows) {
            const int i1 = std::min(b0, i0 + kSolveBlockRows);
            for (int g = 0; g < groups; ++g)
                for (int r0 = b0; r0 < b1; r0 += kMr) tile_steps_avx2(l, ldl, group(g), ldb, r0, i0, i1);
        }
        for (int g = 0; g < groups; ++g) {
            complex* gx = group(g);
            for (int r0 = b0; r0 < b1; r0 += kMr) {
                tile_steps_avx2(l, ldl, gx, ldb, r0, b0, r0);
                for (int j = 0; j < kSolveColumns; ++j) {
                    complex* c = gx + static_cast<std::ptrdiff_t>(j) * ldb;
                    for (int i = r0; i < r0 + kMr - 1; ++i) {
                        const complex xi = c[i];
                        for (int r = i + 1; r < r0 + kMr; ++r)
                            c[r] -= l[r + static_cast<std::ptrdiff_t>(i) * ldl] * xi;
                    }
                }
            }
        }
    }
    for (int j = 0; j < groups * kSolveColumns; ++j)
        solve_rows_plain(tiled, m, l, ldl, x + static_cast<std::ptrdiff_t>(j) * ldb);
}

// --- rank1_minus and scale ---------------------------------------------------------------
// Complex numbers two to a vector (r0 i0 r1 i1): with x' the pair with its parts swapped,
// addsub(x yr, x' yi) = (xr yr - xi yi, xi yr + xr yi), the product of the plain path.

void rank1_minus_plain(int m, int n, const complex* x, const complex* y, int incy, complex* c, int ldc) {
    for (int j = 0; j < n; ++j) {
        const complex u = y[static_cast<std::ptrdiff_t>(j) * incy];
        complex* col = c + static_cast<std::ptrdiff_t>(j) * ldc;
        for (int i = 0; i < m; ++i) col[i] -= x[i] * u;
    }
}

void scale_plain(int m, complex* x, complex factor) {
    for (int i = 0; i < m; ++i) x[i] *= factor;
}

__attribute__((target("avx2"))) void rank1_minus_avx2(int m, int n, const complex* x, const complex* y,
                                                      int incy, complex* c, int ldc) {
    const int pairs = m / 2;
    for (int j = 0; j < n; ++j) {
        const complex u = y[static_cast<std::ptrdiff_t>(j) * incy];
        const __m256d ur = _mm256_set1_pd(u.real()), ui = _mm256_set1_pd(u.imag());
        double* col = reinterpret_cast<double*>(c + static_cast<std::ptrdiff_t>(j) * ldc);
        const double* xs = reinterpret_cast<const double*>(x);
        for (int t = 0; t < pairs; ++t) {
            const __m256d xv = _mm256_loadu_pd(xs + 4 * t);
            const __m256d product =
                _mm256_addsub_pd(_mm256_mul_pd(xv, ur), _mm256_mul_pd(_mm256_permute_pd(xv, 0x5), ui));
            _mm256_storeu_pd(col + 4 * t, _mm256_sub_pd(_mm256_loadu_pd(col + 4 * t), product));
        }
        if (2 * pairs < m) c[2 * pairs + static_cast<std::ptrdiff_t>(j) * ldc] -= x[2 * pairs] * u;
    }
}

__attribute__((target("avx2"))) void scale_avx2(int m, complex* x, complex factor) {
    const __m256d fr = _mm256_set1_pd(factor.real()), fi = _mm256_set1_pd(factor.imag());
    double* xs = reinterpret_cast<double*>(x);
    const int pairs = m / 2;
    for (int t = 0; t < pairs; ++t) {
        const __m256d xv = _mm256_loadu_pd(xs + 4 * t);
        _mm256_storeu_pd(xs + 4 * t, _mm256_addsub_pd(_mm256_mul_pd(xv, fr),
                                                      _mm256_mul_pd(_mm256_permute_pd(xv, 0x5), fi)));
    }
    if (2 * pairs < m) x[2 * pairs] *= factor;
}

// --- swap_transposed ----------------------------------------------------------------------

void swap_transposed_plain(int rows, int cols, complex* a, int lda, complex* b, int ldb) {
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            std::swap(a[i + static_cast<std::ptrdiff_t>(j) * lda],
                      b[j + static_cast<std::ptrdiff_t>(i) * ldb]);
}

// Two by two blocks: two numbers of a column in a register, rearranged by halves.
__attribute__((target("avx2"))) void swap_transposed_avx2(int rows, int cols, complex* a, int lda, complex* b,
                                                          int ldb) {
    const auto at = [](complex* m, int ld, int i, int j) {
        return reinterpret_cast<double*>(m + i + static_cast<std::ptrdiff_t>(j) * ld);
    };
    const int rows2 = rows / 2 * 2, cols2 = cols / 2 * 2;
    for (int j = 0; j < cols2; j += 2)
        for (int i = 0; i < rows2; i += 2) {
            double* a0 = at(a, lda, i, j);
            double* a1 = at(a, lda, i, j + 1);
            double* b0 = at(b, ldb, j, i);
            double* b1 = at(b, ldb, j, i + 1);
            const __m256d va0 = _mm256_loadu_pd(a0), va1 = _mm256_loadu_pd(a1);
            const __m256d vb0 = _mm256_loadu_pd(b0), vb1 = _mm256_loadu_pd(b1);
            _mm256_storeu_pd(a0, _mm256_permute2f128_pd(vb0, vb1, 0x20));
            _mm256_storeu_pd(a1, _mm256_permute2f128_pd(vb0, vb1, 0x31));
            _mm256_storeu_pd(b0, _mm256_permute2f128_pd(va0, va1, 0x20));
            _mm256_storeu_pd(b1, _mm256_permute2f128_pd(va0, va1, 0x31));
        }
    if (rows2 < rows)
        swap_transposed_plain(rows - rows2, cols, a + rows2, lda,
                              b + static_cast<std::ptrdiff_t>(rows2) * ldb, ldb);
    if (cols2 < cols)
        swap_transposed_plain(rows2, cols - cols2, a + static_cast<std::ptrdiff_t>(cols2) * lda, lda,
                              b + cols2, ldb);
}

// The work items of an m x n product C: items at most rows_fit rows tall (what keeps
// their packed A in the second-level cache) and stripes as wide as the whole of C, then
// as many narrower and shorter ones as leave each thread a few, while an item still
// spans at least kMinStripe columns and kMinRows rows.
struct ItemGrid {
    int panels;     // register-tile columns of C
    int rows;       // rows per item
    int row_items;  // items down C
    int stripe;     // columns per item
    int stripes;    // items across C
    ItemGrid(int m, int n, int rows_fit, double flops) {
        const int threads = flops < kParallelFlops ? 1 : static_cast<int>(platform::thread_count());
        const int target = threads == 1 ? 1 : kItemsPerThread * threads;
        panels = (n + kNr - 1) / kNr;
        const int tall_tiles = (m + rows_fit - 1) / rows_fit;
        const int col_tiles =
            std::clamp((target + tall_tiles - 1) / tall_tiles, 1, std::max(1, panels * kNr / kMinStripe));
        const int row_tiles =
            std::clamp((target + col_tiles - 1) / col_tiles, tall_tiles, std::max(tall_tiles, m / kMinRows));
        rows = ((m + row_tiles - 1) / row_tiles + kMr - 1) / kMr * kMr;
        row_items = (m + rows - 1) / rows;
        stripe = (panels + col_tiles - 1) / col_tiles * kNr;
        stripes = (n + stripe - 1) / stripe;
    }
};

}  // namespace

void gemm_minus(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                int ldc) {
    if (m <= 0 || n <= 0 || k <= 0) return;
    poll_stop_request();  // on the run's thread, before the work is shared out
    const Kernels& kernels = chosen() == Path::Avx2 ? kAvx2 : kPlain;
    const double flops = 8.0 * m * n * k;
    // Each item packs its rows of A once, a slice of kDepth steps at a time.
    const ItemGrid grid(m, n, std::max(kMr, kPackedABytes / (16 * std::min(k, kDepth)) / kMr * kMr), flops);
    const int panels = grid.panels, rows = grid.rows, row_items = grid.row_items, stripe = grid.stripe,
              stripes = grid.stripes;
    // The B slice is copied once into contiguous columns for all items: read from the
    // matrix by every row tile, its far-apart columns would come from memory each time.
    thread_local std::vector<complex> slice_space;
    std::vector<complex>& slice = slice_space;  // this thread's, also in the items of other threads
    for (int p0 = 0; p0 < k; p0 += kDepth) {
        const int kk = std::min(kDepth, k - p0);
        slice.resize(static_cast<std::size_t>(kk) * panels * kNr);
        share(flops, static_cast<std::size_t>(stripes), [&](std::size_t item) {
            const int j0 = static_cast<int>(item) * stripe;
            for (int j = j0; j < std::min(panels * kNr, j0 + stripe); ++j) {
                complex* dst = slice.data() + static_cast<std::ptrdiff_t>(j) * kk;
                if (j < n)
                    std::copy_n(b + p0 + static_cast<std::ptrdiff_t>(j) * ldb, kk, dst);
                else
                    std::fill_n(dst, kk, complex(0.0));
            }
        });
        share(flops, static_cast<std::size_t>(row_items) * stripes, [&](std::size_t item) {
            const int i0 = static_cast<int>(item % row_items) * rows;
            const int j0 = static_cast<int>(item / row_items) * stripe;
            gemm_tile(kernels, std::min(rows, m - i0), std::min(stripe, n - j0), kk,
                      a + i0 + static_cast<std::ptrdiff_t>(p0) * lda, lda,
                      slice.data() + static_cast<std::ptrdiff_t>(j0) * kk,
                      c + i0 + static_cast<std::ptrdiff_t>(j0) * ldc, ldc);
        });
    }
}

ChainItems chain_items(int m, int n, int k, int count) {
    // Items as tall as keep every product's packed A within the second-level cache.
    const ItemGrid grid(m, n, std::max(kMr, kPackedABytes / (16 * k * count) / kMr * kMr),
                        8.0 * m * n * k * count);
    return {grid.rows, grid.row_items, grid.stripe, grid.stripes};
}

void gemm_minus_chain_item(const ChainItems& items, int item, int m, int n, int k, int count,
                           const complex* const* a, int lda, const complex* const* b, complex* c, int ldc) {
    const Kernels& kernels = chosen() == Path::Avx2 ? kAvx2 : kPlain;
    const int i0 = item % items.row_items * items.rows;
    const int j0 = items.first_column(item);
    std::vector<const complex*> at(static_cast<std::size_t>(count)), bt(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        at[t] = a[t] + i0;
        bt[t] = b[t] + static_cast<std::ptrdiff_t>(j0) * k;
    }
    chain_tile(kernels, std::min(items.rows, m - i0), std::min(items.stripe, n - j0), k, count, at.data(),
               lda, bt.data(), k, c + i0 + static_cast<std::ptrdiff_t>(j0) * ldc, ldc);
}

void gemm_minus_here(int m, int n, int k, const complex* a, int lda, const complex* b, int ldb, complex* c,
                     int ldc) {
    if (m <= 0 || n <= 0 || k <= 0) return;
    const Kernels& kernels = chosen() == Path::Avx2 ? kAvx2 : kPlain;
    chain_tile(kernels, m, n, k, 1, &a, lda, &b, ldb, c, ldc);
}

void trsm_unit_lower(int m, int n, const complex* l, int ldl, complex* b, int ldb) {
    if (m <= 0 || n <= 0) return;
    const bool vector = chosen() == Path::Avx2;
    thread_local std::vector<Line> l_space;
    const double* packed_l = nullptr;
    if (vector && m <= kPackedSolveRows) {
        double* out = packing_space(l_space, packed_l_offset(m / kMr) + 8);
        pack_l(m, l, ldl, out);
        packed_l = out;
    }
    // Columns per work item, a multiple of kSolveColumns: 16 against a packed triangle; up
    // to 64 against a large one, read from memory once per item, while every thread has one.
    const int threads = static_cast<int>(platform::thread_count());
    const int per_item =
        packed_l || !vector
            ? 16
            : std::clamp((n + threads - 1) / threads / kSolveColumns * kSolveColumns, kSolveColumns, 64);
    const int items = (n + per_item - 1) / per_item;
    share(4.0 * m * m * n, static_cast<std::size_t>(items), [&](std::size_t item) {
        const int j0 = static_cast<int>(item) * per_item;
        const int j1 = std::min(n, j0 + per_item);
        int j = j0;
        if (vector && packed_l) {
            thread_local std::vector<Line> finished_space;
            double* finished =
                packing_space(finished_space, static_cast<std::size_t>(kBWidth) * kSolveColumns * m);
            for (; j + kSolveColumns <= j1; j += kSolveColumns)
                solve_columns_avx2(m, l, ldl, packed_l, b + static_cast<std::ptrdiff_t>(j) * ldb, ldb,
                                   finished);
        } else if (vector) {
            const int groups = (j1 - j0) / kSolveColumns;
            solve_blocked_avx2(m, l, ldl, b + static_cast<std::ptrdiff_t>(j) * ldb, ldb, groups);
            j += groups * kSolveColumns;
        }
        for (; j < j1; ++j) solve_column_plain(m, l, ldl, b + static_cast<std::ptrdiff_t>(j) * ldb);
    });
}

void rank1_minus(int m, int n, const complex* x, const complex* y, int incy, complex* c, int ldc) {
    if (m <= 0 || n <= 0) return;
    if (chosen() == Path::Avx2)
        rank1_minus_avx2(m, n, x, y, incy, c, ldc);
    else
        rank1_minus_plain(m, n, x, y, incy, c, ldc);
}

void scale(int m, complex* x, complex factor) {
    if (m <= 0) return;
    if (chosen() == Path::Avx2)
        scale_avx2(m, x, factor);
    else
        scale_plain(m, x, factor);
}

void swap_transposed(int rows, int cols, complex* a, int lda, complex* b, int ldb) {
    if (rows <= 0 || cols <= 0) return;
    if (chosen() == Path::Avx2)
        swap_transposed_avx2(rows, cols, a, lda, b, ldb);
    else
        swap_transposed_plain(rows, cols, a, lda, b, ldb);
}

void swap_rows(complex* a, int lda, const std::int32_t* piv, int count, int j0, int j1) {
    if (j0 >= j1 || count <= 0) return;
    constexpr int kColumns = 64;
    constexpr int kSwapAhead = 2;
    const int items = (j1 - j0 + kColumns - 1) / kColumns;
    // A swap moves two numbers: weigh it like a few flops.
    share(16.0 * count * (j1 - j0), static_cast<std::size_t>(items), [&](std::size_t item) {
        const int first = j0 + static_cast<int>(item) * kColumns;
        const int last = std::min(j1, first + kColumns);
        for (int j = first; j < last; ++j) {
            complex* col = a + static_cast<std::ptrdiff_t>(j) * lda;
            // The rows brought up lie anywhere below: ask for those of a later column
            // while this one's are swapped, so that their misses overlap.
            if (j + kSwapAhead < last) {
                const complex* ahead = col + static_cast<std::ptrdiff_t>(kSwapAhead) * lda;
                for (int r = 0; r < count; ++r) __builtin_prefetch(ahead + piv[r], 1);
            }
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
