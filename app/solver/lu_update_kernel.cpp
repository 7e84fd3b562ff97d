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

void lu_axpy(int count, real* s, const real* l, real vr, real vi) {
    for (int i = 0; i < count; ++i) lu_sub_product(s + 2 * i, l + 2 * i, vr, vi);
}

// Two rows of one column at a time, the four partial sums held in registers over all k steps:
// the long double stack has eight registers and loading or storing a long double costs
// several cycles, so the sums stay put and only L and U are read. Each sum receives the
// products of lu_sub_product, j ascending, so the bits are those of the plain update.
void lu_tile_update(int k, const real* packed, const real* swapped, const complex* const* ucol, complex* tile,
                    int ldt) {
    (void)swapped;
    constexpr int kStep = 2 * kLuTileRows;  // reals of packed L per step
    for (int c = 0; c < kLuTileCols; ++c) {
        const real* u = reinterpret_cast<const real*>(ucol[c]);
        real* col = reinterpret_cast<real*>(tile + static_cast<std::size_t>(ldt) * c);
        for (int i = 0; i < kLuTileRows; i += 2) {
            real ar = col[2 * i], ai = col[2 * i + 1];
            real br = col[2 * i + 2], bi = col[2 * i + 3];
            const real* pk = packed + 2 * i;
            for (int j = 0; j < k; ++j, pk += kStep) {
                // packed holds -l: with p = -l, s - (lr vr - li vi) is s + (pr vr - pi vi) and
                // s - (lr vi + li vr) is s + (pr vi + pi vr), bit for bit (negation is exact
                // and rounding to nearest is symmetric), without the negations.
                const real vr = u[2 * j], vi = u[2 * j + 1];
                ar = ar + (pk[0] * vr - pk[1] * vi);
                ai = ai + (pk[0] * vi + pk[1] * vr);
                br = br + (pk[2] * vr - pk[3] * vi);
                bi = bi + (pk[2] * vi + pk[3] * vr);
            }
            col[2 * i] = ar;
            col[2 * i + 1] = ai;
            col[2 * i + 2] = br;
            col[2 * i + 3] = bi;
        }
    }
}

bool lu_use_kernels(LuKernels which) { return which == LuKernels::Best || which == LuKernels::Scalar; }

#else

namespace {

// --- scalar fallback -------------------------------------------------------------------
void axpy_scalar(int count, double* s, const double* l, double vr, double vi) {
    for (int i = 0; i < count; ++i) lu_sub_product(s + 2 * i, l + 2 * i, vr, vi);
}
void tile_scalar(int k, const double* packed, const double*, const complex* const* ucol, complex* tile,
                 int ldt) {
    for (int c = 0; c < kLuTileCols; ++c) {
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

// --- AVX2 + FMA (two complex values per vector) ------------------------------------------
// Column update: acc = fma(l, -vr, acc) then fma(swap(l), (vi, -vi), acc); tile update:
// acc = fma(-l, vr, acc) then fma((li, -lr), vi, acc) from the packed copies. Per lane both
// are exactly the two fmas of lu_sub_product.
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

// Sixteen ymm registers: the 8 x 8 tile goes as four 4 x 4 quarters (8 accumulators each).
__attribute__((target("avx2,fma"))) void tile_avx2(int k, const double* packed, const double* swapped,
                                                   const complex* const* ucol, complex* tile, int ldt) {
    constexpr int kRowsQ = 4, kColsQ = 4, kVec = 2 * kRowsQ / 4;
    static_assert(kLuTileRows % kRowsQ == 0 && kLuTileCols % kColsQ == 0, "tile of whole quarters");
    for (int r0 = 0; r0 < kLuTileRows; r0 += kRowsQ) {
        for (int c0 = 0; c0 < kLuTileCols; c0 += kColsQ) {
            __m256d acc[kColsQ][kVec];
#pragma GCC unroll 4
            for (int c = 0; c < kColsQ; ++c)
#pragma GCC unroll 4
                for (int v = 0; v < kVec; ++v)
                    acc[c][v] = _mm256_loadu_pd(
                        reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * (c0 + c) + r0) +
                        4 * v);
            for (int j = 0; j < k; ++j) {
                __m256d lv[kVec], ls[kVec];
#pragma GCC unroll 4
                for (int v = 0; v < kVec; ++v) {
                    lv[v] = _mm256_loadu_pd(packed + 2 * kLuTileRows * j + 2 * r0 + 4 * v);
                    ls[v] = _mm256_loadu_pd(swapped + 2 * kLuTileRows * j + 2 * r0 + 4 * v);
                }
#pragma GCC unroll 4
                for (int c = 0; c < kColsQ; ++c) {
                    const double* u = reinterpret_cast<const double*>(ucol[c0 + c]) + 2 * j;
                    const __m256d vr = _mm256_set1_pd(u[0]);
                    const __m256d vi = _mm256_set1_pd(u[1]);
#pragma GCC unroll 4
                    for (int v = 0; v < kVec; ++v) {
                        acc[c][v] = _mm256_fmadd_pd(lv[v], vr, acc[c][v]);
                        acc[c][v] = _mm256_fmadd_pd(ls[v], vi, acc[c][v]);
                    }
                }
            }
#pragma GCC unroll 4
            for (int c = 0; c < kColsQ; ++c)
#pragma GCC unroll 4
                for (int v = 0; v < kVec; ++v)
                    _mm256_storeu_pd(
                        reinterpret_cast<double*>(tile + static_cast<std::size_t>(ldt) * (c0 + c) + r0) +
                            4 * v,
                        acc[c][v]);
        }
    }
}

// --- AVX-512 (four complex values per vector) --------------------------------------------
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

using AxpyFn = void (*)(int, double*, const double*, double, double);
using TileFn = void (*)(int, const double*, const double*, const complex* const*, complex*, int);

struct Kernels {
    AxpyFn axpy;
    TileFn tile;
};

Kernels best_kernels() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return Kernels{axpy_avx512, tile_avx512};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Kernels{axpy_avx2, tile_avx2};
    return Kernels{axpy_scalar, tile_scalar};
}

Kernels& kernels() {
    static Kernels chosen = best_kernels();
    return chosen;
}

}  // namespace

void lu_axpy(int count, real* s, const real* l, real vr, real vi) { kernels().axpy(count, s, l, vr, vi); }

bool lu_use_kernels(LuKernels which) {
    __builtin_cpu_init();
    switch (which) {
        case LuKernels::Best:
            kernels() = best_kernels();
            return true;
        case LuKernels::Avx512:
            if (!__builtin_cpu_supports("avx512f")) return false;
            kernels() = Kernels{axpy_avx512, tile_avx512};
            return true;
        case LuKernels::Avx2:
            if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return false;
            kernels() = Kernels{axpy_avx2, tile_avx2};
            return true;
        case LuKernels::Scalar:
            kernels() = Kernels{axpy_scalar, tile_scalar};
            return true;
    }
    return false;
}

void lu_tile_update(int k, const real* packed, const real* swapped, const complex* const* ucol, complex* tile,
                    int ldt) {
    kernels().tile(k, packed, swapped, ucol, tile, ldt);
}

#endif

}  // namespace qir2c::QIR2C_BUILD
