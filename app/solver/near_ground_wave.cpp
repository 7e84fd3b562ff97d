// Each segment is taken as a current element at its centre with the far-zone segment factor
// along the lines to the point and to it from the image; the Norton formulas give the space
// and ground waves of its vertical and horizontal parts, which are then resolved along the
// horizontal line from the segment to the point.
#include "solver/near_ground_wave.hpp"

#include "solver/ground_wave.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

real sinc_small(real t) { return (t < 0 ? -t : t) >= real(1e-7) ? dsin(t) / t : 1 - t * t / 6; }

// Segment factor A a - j B b + C c of the current along direction cosine omega.
complex segment_factor(const SolutionWork& sol, std::size_t i, real omega, real e) {
    const real q = omega * e;
    const real top = e + q, bot = e - q;
    const real a = (omega < 0 ? -omega : omega) >= real(1e-7) ? 2 * dsin(q) / omega
                                                              : (2 - omega * omega * e * e / 3) * e;
    const real b = e * (sinc_small(bot) - sinc_small(top));
    const real c = e * (sinc_small(bot) + sinc_small(top));
    return a * sol.seg_current_a[i] - complex(0, b) * sol.seg_current_b[i] + c * sol.seg_current_c[i];
}

}  // namespace

NearGroundValue ground_wave_near_field(const FarFieldContext& ctx, real rho, real phi, real z,
                                       const complex& u) {
    const GeometryStore& g = *ctx.geometry;
    const SolutionWork& sol = *ctx.solution;
    const complex u2 = u * u;
    const real sph = dsin(phi), cph = dcos(phi);
    const real rx = rho * cph, ry = rho * sph;
    complex cx = 0, cy = 0, cz = 0;
    for (int ii = 0; ii < g.n; ++ii) {
        const std::size_t i = static_cast<std::size_t>(ii);
        const real dx = g.cab[i], dy = g.sab[i], dz = g.salp[i];
        const real ix = rx - g.x[i], iy = ry - g.y[i];
        const real h = dsqrt(ix * ix + iy * iy);
        real hx = 1, hy = 0;
        if (h >= real(1e-6)) {
            hx = ix / h;
            hy = iy / h;
        }
        real calp = 1 - dz * dz;
        real cbet = 1, sbet = 0;
        if (calp >= real(1e-6)) {
            calp = dsqrt(calp);
            cbet = dx / calp;
            sbet = dy / calp;
        }
        const real cphp = hx * cbet + hy * sbet;
        const real sphp = hy * cbet - hx * sbet;
        const real e = kPi * g.si[i];

        GroundWavePath path[2];
        for (int k = 0; k < 2; ++k) {
            const real ref = k == 0 ? 1 : -1;
            const real iz = z - g.z[i] * ref;
            const real dist = dsqrt(ix * ix + iy * iy + iz * iz);
            const real nx = ix / dist, ny = iy / dist, nz = iz / dist;
            const real omega = -(nx * dx + ny * dy + nz * dz * ref);
            const real psi = kTwoPi * (g.x[i] * nx + g.y[i] * ny + g.z[i] * nz * ref);
            const complex term = complex(dcos(psi), dsin(psi)) * segment_factor(sol, i, omega, e) / kTwoPi;
            path[k] = {term, dist, k == 0 ? z - g.z[i] : z + g.z[i]};
        }
        const NortonFields f = norton_ground_wave(u, u2, path[0], path[1]);
        const complex erh = f.erh * cphp * calp + f.erv * dz;
        const complex eph = f.eph * sphp * calp;
        const complex ezh = f.ezh * cphp * calp + f.ezv * dz;
        cx += erh * hx - eph * hy;
        cy += erh * hy + eph * hx;
        cz += ezh;
    }
    const real r = dsqrt(rho * rho + z * z);
    const complex phase(dcos(-kTwoPi * r), dsin(-kTwoPi * r));
    cx *= phase;
    cy *= phase;
    cz *= phase;
    const real nx = rx / r, ny = ry / r, nz = z / r;
    const real thx = nz * cph, thy = nz * sph, thz = -rho / r;
    return {cx * thx + cy * thy + cz * thz, -cx * sph + cy * cph, cx * nx + cy * ny + cz * nz};
}

}  // namespace qir2c::QIR2C_BUILD
