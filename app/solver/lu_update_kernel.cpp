// Inner loops of the LU: the register-tiled trailing update and the column update. The
// double build dispatches once to AVX-512 or AVX2+FMA code where the processor has it,
// else to scalar std::fma; hardware and library fma round identically, so every path gives
// the same bits. The extended build runs the plain scalar form.
#include "solver/lu_update_kernel.hpp"

#include <cstring>

#include "solver/lu_arithmetic.hpp"

#if !QIR2C_EXTENDED
#include <immintrin.h>
#endif

namespace qir2c::QIR2C_BUILD {

#if QIR2C_EXTENDED

namespace {
constexpr int kTileRows = 8, kTileCols = 8, kStep = 2 * kTileRows;  // reals of packed L per step
}  // namespace

void lu_axpy(int count, real* s, const real* l, real vr, real vi) {
    for (int i = 0; i < count; ++i) lu_sub_product(s + 2 * i, l + 2 * i, vr, vi);
}

LuTileShape lu_tile_shape() { return LuTileShape{kTileRows, kTileCols, kStep}; }

void lu_pack_tile(int k, int j_begin, int j_end, const real* l, std::size_t ldl, int rows, real* packed) {
    (void)k;
    packed += static_cast<std::size_t>(kStep) * j_begin;
    for (int j = j_begin; j < j_end; ++j, packed += kStep) {
        const real* lj = l + 2 * ldl * static_cast<std::size_t>(j);
        for (int r = 0; r < kTileRows; ++r) {
            packed[2 * r] = r < rows ? -lj[2 * r] : real(0);
            packed[2 * r + 1] = r < rows ? -lj[2 * r + 1] : real(0);
        }
    }
}

// One element at a time, its partial sum held in registers over all k steps: the long
// double stack has eight registers (the sum's two parts, L, U and two products fill it) and
// loading or storing a long double costs several cycles, so the sum stays put and only L and
// U are read. Each sum receives the products of lu_sub_product, j ascending, so the bits are
// those of the plain update.
void lu_tile_update(int k, const real* packed, const complex* const* ucol, int cols, complex* tile, int ldt) {
    for (int c = 0; c < cols; ++c) {
        const real* u = reinterpret_cast<const real*>(ucol[c]);
        real* col = reinterpret_cast<real*>(tile + static_cast<std::size_t>(ldt) * c);
        for (int i = 0; i < kTileRows; ++i) {
            real sr = col[2 * i], si = col[2 * i + 1];
            const real* pk = packed + 2 * i;
            for (int j = 0; j < k; ++j, pk += kStep) {
                // packed holds -l: with p = -l, s - (lr vr - li vi) is s + (pr vr - pi vi) and
                // s - (lr vi + li vr) is s + (pr vi + pi vr), bit for bit (negation is exact
                // and rounding to nearest is symmetric), without the negations.
                const real vr = u[2 * j], vi = u[2 * j + 1];
                const real pr = pk[0], pi = pk[1];
                sr = sr + (pr * vr - pi * vi);
                si = si + (pr * vi + pi * vr);
            }
            col[2 * i] = sr;
            col[2 * i + 1] = si;
        }
    }
}

void lu_tile_update_solve(int k, const real* packed, const real* l, std::size_t ldl,
                          const complex* const* ucol, int cols, complex* tile, int ldt) {
    lu_tile_update(k, packed, ucol, cols, tile, ldt);
    for (int c = 0; c < cols; ++c)
        lu_solve_tile_column(l, ldl, kTileRows,
                             reinterpret_cast<real*>(tile + static_cast<std::size_t>(ldt) * c));
}

bool lu_use_kernels(LuKernels which) { return which == LuKernels::Best || which == LuKernels::Scalar; }

#else

namespace {

// The interleaved 8 x 8 tile of the AVX-512 and the scalar kernels.
constexpr int kLuTileRows = 8;
constexpr int kLuTileCols = 8;
constexpr int kInterleavedStep = 4 * kLuTileRows;  // reals per step: the packed and the swapped pairs

// k steps of (-lr, -li) pairs, then k steps of (li, -lr) pairs.
void pack_interleaved(int k, int j_begin, int j_end, const double* l, std::size_t ldl, int rows,
                      double* packed) {
    double* swapped = packed + 2 * kLuTileRows * static_cast<std::size_t>(k + j_begin);
    packed += 2 * kLuTileRows * static_cast<std::size_t>(j_begin);
    for (int j = j_begin; j < j_end; ++j, packed += 2 * kLuTileRows, swapped += 2 * kLuTileRows) {
        const double* lj = l + 2 * ldl * static_cast<std::size_t>(j);
        for (int r = 0; r < kLuTileRows; ++r) {
            const double lr = r < rows ? lj[2 * r] : 0.0, li = r < rows ? lj[2 * r + 1] : 0.0;
            packed[2 * r] = -lr;
            packed[2 * r + 1] = -li;
            swapped[2 * r] = li;
            swapped[2 * r + 1] = -lr;
        }
    }
}

// --- scalar fallback -------------------------------------------------------------------
void axpy_scalar(int count, double* s, const double* l, double vr, double vi) {
    for (int i = 0; i < count; ++i) lu_sub_product(s + 2 * i, l + 2 * i, vr, vi);
}
void tile_scalar(int k, const double* packed, const complex* const* ucol, int cols, complex* tile, int ldt) {
    for (int c = 0; c < cols; ++c) {
        const double* u = reinterpret_cast<const double*>(ucol[c]);
        double* col = reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * c);
        for (int j = 0; j < k; ++j) {
            const double* pk = packed + 2 * kLuTileRows * j;
            for (int i = 0; i < kLuTileRows; ++i) {
                const double l[2] = {-pk[2 * i], -pk[2 * i + 1]};
                lu_sub_product(col + 2 * i, l, u[2 * j], u[2 * j + 1]);
            }
        }
    }
}

void tile_solve_scalar(int k, const double* packed, const double* l, std::size_t ldl,
                       const complex* const* ucol, int cols, complex* tile, int ldt) {
    tile_scalar(k, packed, ucol, cols, tile, ldt);
    for (int c = 0; c < cols; ++c)
        lu_solve_tile_column(l, ldl, kLuTileRows,
                             reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * c));
}

// --- AVX2 + FMA ---------------------------------------------------------------------------
// Column update, two complex values per vector: acc = fma(l, -vr, acc) then
// fma(swap(l), (vi, -vi), acc); per lane exactly the two fmas of lu_sub_product.
__attribute__((target("avx2,fma"))) void axpy_avx2(int count, double* s, const double* l, double vr,
                                                   double vi) {
    const __m256d nvr = _mm256_set1_pd(-vr);
    const __m256d vis = _mm256_setr_pd(vi, -vi, vi, -vi);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m256d lv = _mm256_loadu_pd(l + 2 * i);
        const __m256d ls = _mm256_permute_pd(lv, 0x5);
        __m256d acc = _mm256_loadu_pd(s + 2 * i);
        acc = _mm256_fmadd_pd(lv, nvr, acc);
        acc = _mm256_fmadd_pd(ls, vis, acc);
        _mm256_storeu_pd(s + 2 * i, acc);
    }
    for (; i < count; ++i) lu_sub_product(s + 2 * i, l + 2 * i, vr, vi);
}

// Tile update: 4 rows by up to 6 columns with the real and the imaginary parts of the
// rows in separate vectors (rows in the order 0 2 1 3, as unpacking two vectors of
// interleaved pairs leaves them), so that L takes two registers per step, (lr) and (li),
// and the twelve accumulators hide the latency of the two dependent fmas of every step
// (a 5-cycle fma on two pipes wants ten chains in flight). Per lane
//   re = fma(li, vi, re - lr vr),  im = (im - li vr) - lr vi,
// with a - b c rounded once (fnmadd), is exactly lu_sub_product.
constexpr int kSplitRows = 4;
constexpr int kSplitCols = 6;
constexpr int kSplitStep = 2 * kSplitRows;
constexpr int kSplitOrder[kSplitRows] = {0, 2, 1, 3};

void pack_split(int k, int j_begin, int j_end, const double* l, std::size_t ldl, int rows, double* packed) {
    (void)k;
    packed += static_cast<std::size_t>(kSplitStep) * j_begin;
    for (int j = j_begin; j < j_end; ++j, packed += kSplitStep) {
        const double* lj = l + 2 * ldl * static_cast<std::size_t>(j);
        for (int s = 0; s < kSplitRows; ++s) {
            const int r = kSplitOrder[s];
            packed[s] = r < rows ? lj[2 * r] : 0.0;
            packed[kSplitRows + s] = r < rows ? lj[2 * r + 1] : 0.0;
        }
    }
}

// pack_split of a full tile: the two vectors of a step's interleaved pairs, unpacked,
// are the parts in the order of the tile.
__attribute__((target("avx2"))) void pack_split_avx2(int k, int j_begin, int j_end, const double* l,
                                                     std::size_t ldl, int rows, double* packed) {
    if (rows < kSplitRows) return pack_split(k, j_begin, j_end, l, ldl, rows, packed);
    packed += static_cast<std::size_t>(kSplitStep) * j_begin;
    for (int j = j_begin; j < j_end; ++j, packed += kSplitStep) {
        const double* lj = l + 2 * ldl * static_cast<std::size_t>(j);
        const __m256d a0 = _mm256_loadu_pd(lj), a1 = _mm256_loadu_pd(lj + 4);
        _mm256_storeu_pd(packed, _mm256_unpacklo_pd(a0, a1));
        _mm256_storeu_pd(packed + kSplitRows, _mm256_unpackhi_pd(a0, a1));
    }
}

template <int kCols>
__attribute__((target("avx2,fma"))) void tile_split_avx2(int k, const double* packed,
                                                         const complex* const* ucol, complex* tile, int ldt) {
    __m256d re[kCols], im[kCols];
    const double* u[kCols];
#pragma GCC unroll 6
    for (int c = 0; c < kCols; ++c) {
        const double* col = reinterpret_cast<const double*>(tile + static_cast<std::size_t>(ldt) * c);
        const __m256d a0 = _mm256_loadu_pd(col), a1 = _mm256_loadu_pd(col + 4);
        re[c] = _mm256_unpacklo_pd(a0, a1);
        im[c] = _mm256_unpackhi_pd(a0, a1);
        u[c] = reinterpret_cast<const double*>(ucol[c]);
    }
    for (int j = 0; j < k; ++j, packed += kSplitStep) {
        const __m256d lr = _mm256_loadu_pd(packed);
        const __m256d li = _mm256_loadu_pd(packed + kSplitRows);
        // All first fmas of the step, then all second ones: an accumulator's two fmas stand
        // twelve apart, more than the latency of the first.
#pragma GCC unroll 6
        for (int c = 0; c < kCols; ++c) {
            const __m256d vr = _mm256_broadcast_sd(u[c] + 2 * j);
            re[c] = _mm256_fnmadd_pd(lr, vr, re[c]);
            im[c] = _mm256_fnmadd_pd(li, vr, im[c]);
        }
#pragma GCC unroll 6
        for (int c = 0; c < kCols; ++c) {
            const __m256d vi = _mm256_broadcast_sd(u[c] + 2 * j + 1);
            re[c] = _mm256_fmadd_pd(li, vi, re[c]);
            im[c] = _mm256_fnmadd_pd(lr, vi, im[c]);
        }
    }
#pragma GCC unroll 6
    for (int c = 0; c < kCols; ++c) {
        double* col = reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * c);
        _mm256_storeu_pd(col, _mm256_unpacklo_pd(re[c], im[c]));
        _mm256_storeu_pd(col + 4, _mm256_unpackhi_pd(re[c], im[c]));
    }
}

void tile_avx2(int k, const double* packed, const complex* const* ucol, int cols, complex* tile, int ldt) {
    switch (cols) {
        case 1:
            return tile_split_avx2<1>(k, packed, ucol, tile, ldt);
        case 2:
            return tile_split_avx2<2>(k, packed, ucol, tile, ldt);
        case 3:
            return tile_split_avx2<3>(k, packed, ucol, tile, ldt);
        case 4:
            return tile_split_avx2<4>(k, packed, ucol, tile, ldt);
        case 5:
            return tile_split_avx2<5>(k, packed, ucol, tile, ldt);
        default:
            return tile_split_avx2<6>(k, packed, ucol, tile, ldt);
    }
}

__attribute__((target("avx2,fma"))) void tile_solve_avx2(int k, const double* packed, const double* l,
                                                         std::size_t ldl, const complex* const* ucol,
                                                         int cols, complex* tile, int ldt) {
    tile_avx2(k, packed, ucol, cols, tile, ldt);
    for (int c = 0; c < cols; ++c)
        lu_solve_tile_column(l, ldl, kSplitRows,
                             reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * c));
}

// --- AVX-512 (four complex values per vector) --------------------------------------------
// Tile update: acc = fma(-l, vr, acc) then fma((li, -lr), vi, acc) from the packed copies.
__attribute__((target("avx512f"))) void axpy_avx512(int count, double* s, const double* l, double vr,
                                                    double vi) {
    const __m512d nvr = _mm512_set1_pd(-vr);
    const __m512d vis = _mm512_setr_pd(vi, -vi, vi, -vi, vi, -vi, vi, -vi);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m512d lv = _mm512_loadu_pd(l + 2 * i);
        const __m512d ls = _mm512_shuffle_pd(lv, lv, 0x55);
        __m512d acc = _mm512_loadu_pd(s + 2 * i);
        acc = _mm512_fmadd_pd(lv, nvr, acc);
        acc = _mm512_fmadd_pd(ls, vis, acc);
        _mm512_storeu_pd(s + 2 * i, acc);
    }
    for (; i < count; ++i) lu_sub_product(s + 2 * i, l + 2 * i, vr, vi);
}

__attribute__((target("avx512f"))) void tile_avx512(int k, const double* packed, const double* swapped,
                                                    const complex* const* ucol, complex* tile, int ldt) {
    constexpr int kVec = 2 * kLuTileRows / 8;
    __m512d acc[kLuTileCols][kVec];
#pragma GCC unroll 8
    for (int c = 0; c < kLuTileCols; ++c)
#pragma GCC unroll 8
        for (int v = 0; v < kVec; ++v)
            acc[c][v] =
                _mm512_loadu_pd(reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * c) + 8 * v);
    for (int j = 0; j < k; ++j) {
        __m512d lv[kVec], ls[kVec];
#pragma GCC unroll 8
        for (int v = 0; v < kVec; ++v) {
            lv[v] = _mm512_loadu_pd(packed + 2 * kLuTileRows * j + 8 * v);
            ls[v] = _mm512_loadu_pd(swapped + 2 * kLuTileRows * j + 8 * v);
        }
#pragma GCC unroll 8
        for (int c = 0; c < kLuTileCols; ++c) {
            const double* u = reinterpret_cast<const double*>(ucol[c]) + 2 * j;
            const __m512d vr = _mm512_set1_pd(u[0]);
            const __m512d vi = _mm512_set1_pd(u[1]);
#pragma GCC unroll 8
            for (int v = 0; v < kVec; ++v) {
                acc[c][v] = _mm512_fmadd_pd(lv[v], vr, acc[c][v]);
                acc[c][v] = _mm512_fmadd_pd(ls[v], vi, acc[c][v]);
            }
        }
    }
#pragma GCC unroll 8
    for (int c = 0; c < kLuTileCols; ++c)
#pragma GCC unroll 8
        for (int v = 0; v < kVec; ++v)
            _mm512_storeu_pd(reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * c) + 8 * v,
                             acc[c][v]);
}

// The 8 x 8 kernel reads every column: a narrower tile goes through a padded copy (the
// padding columns meet the zero U columns of the caller and are dropped).
void tile_avx512_cols(int k, const double* packed, const complex* const* ucol, int cols, complex* tile,
                      int ldt) {
    const double* swapped = packed + 2 * kLuTileRows * static_cast<std::size_t>(k);
    if (cols == kLuTileCols) {
        tile_avx512(k, packed, swapped, ucol, tile, ldt);
        return;
    }
    complex padded[kLuTileRows * kLuTileCols] = {};
    for (int c = 0; c < cols; ++c)
        std::memcpy(padded + c * kLuTileRows, tile + static_cast<std::size_t>(ldt) * c,
                    sizeof(complex) * kLuTileRows);
    tile_avx512(k, packed, swapped, ucol, padded, kLuTileRows);
    for (int c = 0; c < cols; ++c)
        std::memcpy(tile + static_cast<std::size_t>(ldt) * c, padded + c * kLuTileRows,
                    sizeof(complex) * kLuTileRows);
}

__attribute__((target("avx512f,fma"))) void tile_solve_avx512(int k, const double* packed, const double* l,
                                                              std::size_t ldl, const complex* const* ucol,
                                                              int cols, complex* tile, int ldt) {
    tile_avx512_cols(k, packed, ucol, cols, tile, ldt);
    for (int c = 0; c < cols; ++c)
        lu_solve_tile_column(l, ldl, kLuTileRows,
                             reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * c));
}

using AxpyFn = void (*)(int, double*, const double*, double, double);
using PackFn = void (*)(int, int, int, const double*, std::size_t, int, double*);
using TileFn = void (*)(int, const double*, const complex* const*, int, complex*, int);
using TileSolveFn = void (*)(int, const double*, const double*, std::size_t, const complex* const*, int,
                             complex*, int);

struct Kernels {
    AxpyFn axpy;
    TileFn tile;
    TileSolveFn tile_solve;
    PackFn pack;
    LuTileShape shape;
};

constexpr Kernels kAvx512{axpy_avx512, tile_avx512_cols, tile_solve_avx512, pack_interleaved,
                          LuTileShape{kLuTileRows, kLuTileCols, kInterleavedStep}};
constexpr Kernels kAvx2{axpy_avx2, tile_avx2, tile_solve_avx2, pack_split_avx2,
                        LuTileShape{kSplitRows, kSplitCols, kSplitStep}};
constexpr Kernels kScalar{axpy_scalar, tile_scalar, tile_solve_scalar, pack_interleaved,
                          LuTileShape{kLuTileRows, kLuTileCols, kInterleavedStep}};

Kernels best_kernels() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return kAvx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return kAvx2;
    return kScalar;
}

Kernels& kernels() {
    static Kernels chosen = best_kernels();
    return chosen;
}

}  // namespace

void lu_axpy(int count, real* s, const real* l, real vr, real vi) { kernels().axpy(count, s, l, vr, vi); }

LuTileShape lu_tile_shape() { return kernels().shape; }

void lu_pack_tile(int k, int j_begin, int j_end, const real* l, std::size_t ldl, int rows, real* packed) {
    kernels().pack(k, j_begin, j_end, l, ldl, rows, packed);
}

void lu_tile_update(int k, const real* packed, const complex* const* ucol, int cols, complex* tile, int ldt) {
    kernels().tile(k, packed, ucol, cols, tile, ldt);
}

void lu_tile_update_solve(int k, const real* packed, const real* l, std::size_t ldl,
                          const complex* const* ucol, int cols, complex* tile, int ldt) {
    kernels().tile_solve(k, packed, l, ldl, ucol, cols, tile, ldt);
}

bool lu_use_kernels(LuKernels which) {
    __builtin_cpu_init();
    switch (which) {
        case LuKernels::Best:
            kernels() = best_kernels();
            return true;
        case LuKernels::Avx512:
            if (!__builtin_cpu_supports("avx512f")) return false;
            kernels() = kAvx512;
            return true;
        case LuKernels::Avx2:
            if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return false;
            kernels() = kAvx2;
            return true;
        case LuKernels::Scalar:
            kernels() = kScalar;
            return true;
    }
    return false;
}

#endif

}  // namespace qir2c::QIR2C_BUILD
