// Register-tiled trailing update of the LU. The double build uses 512-bit vector
// arithmetic where the processor has it (cloned for AVX-512, AVX2 and the baseline); the
// extended build runs the same operations on scalars.
#include "solver/lu_update_kernel.hpp"

#include <cstring>

namespace qir2c::QIR2C_BUILD {

#if !QIR2C_EXTENDED

// The helpers are always inlined into the cloned kernel, so the vector ABI of a separate call
// never arises.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace {
typedef double v8d __attribute__((vector_size(64)));
constexpr int kVecPerCol = 2 * kLuTileRows / 8;

__attribute__((always_inline)) inline v8d load(const double* p) {
    v8d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
__attribute__((always_inline)) inline void store(double* p, v8d v) { std::memcpy(p, &v, sizeof v); }
}  // namespace

__attribute__((target_clones("avx512f", "avx2", "default"))) void lu_tile_update(int k, const real* packed,
                                                                                   const real* swapped,
                                                                                   const complex* const* ucol,
                                                                                   complex* tile, int ldt) {
    static_assert(kVecPerCol == 2, "tile of two vectors per column");
    const v8d sign = {-1, 1, -1, 1, -1, 1, -1, 1};
    double* t0 = reinterpret_cast<double*>(tile);
    double* t1 = reinterpret_cast<double*>(tile + ldt);
    double* t2 = reinterpret_cast<double*>(tile + 2 * ldt);
    double* t3 = reinterpret_cast<double*>(tile + 3 * ldt);
    const double* u0 = reinterpret_cast<const double*>(ucol[0]);
    const double* u1 = reinterpret_cast<const double*>(ucol[1]);
    const double* u2 = reinterpret_cast<const double*>(ucol[2]);
    const double* u3 = reinterpret_cast<const double*>(ucol[3]);
    v8d a00 = load(t0), a01 = load(t0 + 8);
    v8d a10 = load(t1), a11 = load(t1 + 8);
    v8d a20 = load(t2), a21 = load(t2 + 8);
    v8d a30 = load(t3), a31 = load(t3 + 8);
    for (int j = 0; j < k; ++j) {
        const v8d l0 = load(packed + 16 * j), l1 = load(packed + 16 * j + 8);
        const v8d s0 = load(swapped + 16 * j), s1 = load(swapped + 16 * j + 8);
        v8d vr, vi;
        double x;
        x = u0[2 * j];
        vr = v8d{x, x, x, x, x, x, x, x};
        vi = sign * u0[2 * j + 1];
        a00 = a00 - (l0 * vr + s0 * vi);
        a01 = a01 - (l1 * vr + s1 * vi);
        x = u1[2 * j];
        vr = v8d{x, x, x, x, x, x, x, x};
        vi = sign * u1[2 * j + 1];
        a10 = a10 - (l0 * vr + s0 * vi);
        a11 = a11 - (l1 * vr + s1 * vi);
        x = u2[2 * j];
        vr = v8d{x, x, x, x, x, x, x, x};
        vi = sign * u2[2 * j + 1];
        a20 = a20 - (l0 * vr + s0 * vi);
        a21 = a21 - (l1 * vr + s1 * vi);
        x = u3[2 * j];
        vr = v8d{x, x, x, x, x, x, x, x};
        vi = sign * u3[2 * j + 1];
        a30 = a30 - (l0 * vr + s0 * vi);
        a31 = a31 - (l1 * vr + s1 * vi);
    }
    store(t0, a00);
    store(t0 + 8, a01);
    store(t1, a10);
    store(t1 + 8, a11);
    store(t2, a20);
    store(t2 + 8, a21);
    store(t3, a30);
    store(t3 + 8, a31);
}
#pragma GCC diagnostic pop

#else

void lu_tile_update(int k, const real* packed, const real* swapped, const complex* const* ucol, complex* tile,
                    int ldt) {
    (void)swapped;
    for (int c = 0; c < kLuTileCols; ++c) {
        const real* u = reinterpret_cast<const real*>(ucol[c]);
        real* col = reinterpret_cast<real*>(tile + static_cast<std::size_t>(ldt) * c);
        for (int j = 0; j < k; ++j) {
            const real vr = u[2 * j], vi = u[2 * j + 1];
            const real* l = packed + 2 * kLuTileRows * j;
            for (int i = 0; i < kLuTileRows; ++i) {
                const real lr = l[2 * i], li = l[2 * i + 1];
                col[2 * i] = col[2 * i] - (lr * vr - li * vi);
                col[2 * i + 1] = col[2 * i + 1] - (lr * vi + li * vr);
            }
        }
    }
}

#endif

}  // namespace qir2c::QIR2C_BUILD
