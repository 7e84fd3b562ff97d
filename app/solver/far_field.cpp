/*
 * Sums the radiation of the solved segment and patch currents toward one direction, or toward a
 * point near the ground, and resolves it along theta and phi. far_field makes a direct pass and,
 * with a ground plane, a second pass that mirrors the direction instead of the geometry, weights
 * the result by reflection coefficients and adds it. near_ground_field reuses far_field where a
 * range factor is enough, and otherwise gives each segment its own direct and image path. Both
 * rely on segment_factor, so coordinates and lengths must already be in wavelengths of the solved
 * frequency.
 */
#include "solver/far_field.hpp"

#include "solver/ground_wave.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// rh multiplies the field component along phi, rv the rest, which lies in the plane of incidence.
struct Reflection {
    complex rv, rh;
};

// With u = 0 and cth above 0 both coefficients are -1, the same pair far_field starts from for a
// perfect ground.
Reflection fresnel(const complex& u, real cth, real sth) {
    const complex s = csqrt(real(1) - u * u * sth * sth);
    return {-(cth - u * s) / (cth + u * s), (u * cth - s) / (u * cth + s)};
}

// Below 1e-7 the series replaces sin(t)/t, which would be 0/0 at t = 0, as happens for a wave
// running exactly along the segment.
real sinc_small(real t) { return (t < 0 ? -t : t) >= real(1e-7) ? dsin(t) / t : 1 - t * t / 6; }

// Current factor of segment i seen along a direction with omega = -(direction . segment).
complex segment_factor(const GeometryStore& g, const SolutionWork& sol, std::size_t i, real omega) {
    // e is half the segment length in radians of phase, so the integrals below run from -e to e. A
    // segment of 0.1 wavelength seen broadside (omega = 0) has e = 0.314, a = 2e = 0.628, b = 0
    // and c = 2 sin(e) = 0.618.
    const real e = kPi * g.si[i];
    const real q = omega * e;
    const real top = e + q, bot = e - q;
    const real a = (omega < 0 ? -omega : omega) >= real(1e-7) ? 2 * dsin(q) / omega
                                                              : (2 - omega * omega * e * e / 3) * e;
    // The sine part is odd about the centre, so it enters as a difference and in quadrature, and
    // vanishes at omega = 0. The cosine part is the matching sum.
    const real b = e * (sinc_small(bot) - sinc_small(top));
    const real c = e * (sinc_small(bot) + sinc_small(top));
    return a * sol.seg_current_a[i] - complex(0, b) * sol.seg_current_b[i] + c * sol.seg_current_c[i];
}

// Segment factor and phase of one segment in the direction (rox, roy, roz).
complex segment_term(const GeometryStore& g, const SolutionWork& sol, std::size_t i, real rox, real roy,
                     real roz, real extra_phase) {
    const real omega = -(rox * g.cab[i] + roy * g.sab[i] + roz * g.salp[i]);
    const complex s = segment_factor(g, sol, i, omega);
    const real psi = kTwoPi * (g.x[i] * rox + g.y[i] * roy + g.z[i] * roz) + extra_phase;
    return complex(dcos(psi), dsin(psi)) * s;
}

}  // namespace

FarFieldValue far_field(const FarFieldContext& ctx, real theta, real phi) {
    const GeometryStore& g = *ctx.geometry;
    const SolutionWork& sol = *ctx.solution;
    const FieldEnvironment& env = *ctx.environment;
    const real sth = dsin(theta), cth = dcos(theta), sph = dsin(phi), cph = dcos(phi);
    const real phx = -sph, phy = cph;
    const real thx = cth * cph, thy = cth * sph, thz = -sth;
    const real rox = sth * cph, roy = sth * sph;
    const complex k3(0, real(-29.97922134399414));
    const complex k4(0, real(188.36500549316406));
    const int mode = ctx.pattern_mode;
    complex cx = 0, cy = 0, cz = 0;
    if (g.n > 0) {
        complex cx0 = 0, cy0 = 0, cz0 = 0;
        // These values stay in force over a perfect ground, where fresnel is skipped for the first
        // medium.
        Reflection r{-1, -1}, r1{-1, -1}, r2{-1, -1};
        real tan_th = 0, depth_phase = 0;
        const int passes = env.ground_kind == 2 ? 2 : 1;
        real roz = cth;
        for (int pass = 0; pass < passes; ++pass) {
            if (pass == 1) {
                if (env.ground_type != 1) r = fresnel(env.ground_zrati, cth, sth);
                if (mode >= 2) {
                    // Modes from 2 up choose a coefficient per segment: r1 for the first medium,
                    // r2 for the second. Mode 4 never reaches the cliff test, so its r2 stays
                    // unset.
                    r1 = r;
                    tan_th = sth / cth;
                    if (mode != 4) {
                        r2 = fresnel(ctx.medium2_zrati, cth, sth);
                        // Lowering the reflecting surface by a depth d moves the image down by 2d.
                        // For d = 0.25 overhead the extra phase is -3.14, half a turn.
                        depth_phase = real(-12.56637061435916) * ctx.medium2_depth_wl * cth;
                    }
                }
                // Negating only the vertical direction cosine makes segment_term yield the phase
                // and factor of the mirrored segment. The direct sums are put aside first, because
                // the image pass accumulates in the same variables.
                roz = -cth;
                cx0 = cx;
                cy0 = cy;
                cz0 = cz;
                cx = cy = cz = 0;
            }
            for (int ii = 0; ii < g.n; ++ii) {
                const std::size_t i = static_cast<std::size_t>(ii);
                // Below mode 2 one coefficient pair fits the whole structure, so the image sum is
                // collected unweighted and reflected once after the loop.
                if (pass == 0 || mode < 2) {
                    const complex t = segment_term(g, sol, i, rox, roy, roz, 0);
                    cx += t * g.cab[i];
                    cy += t * g.sab[i];
                    cz += t * g.salp[i];
                    continue;
                }
                // dr is the horizontal distance from the segment to its reflection point. At z =
                // 0.5, theta = 45 degrees, phi = 0 and x = 0.1, dr is 0.5 and the ray reflects at
                // x = 0.6.
                const real dr = g.z[i] * tan_th;
                real d = dr * cph + g.x[i];
                real extra = 0;
                Reflection use = r1;
                // A reflection point exactly at the edge counts as second medium. The depth phase
                // goes with r2 only.
                const auto cliff = [&](real dist) {
                    if (ctx.medium2_distance_wl > dist) {
                        use = r1;
                    } else {
                        use = r2;
                        extra = depth_phase;
                    }
                };
                // Mode 2 tests the x coordinate, a straight edge; mode 3 the distance from the
                // origin, a circular one. Higher modes try the radial screen first and fall back
                // outside it to r1 (4), the straight edge (5) or the circular edge.
                if (mode == 2) {
                    cliff(d);
                } else {
                    const real yy = g.y[i] + dr * sph;
                    const real radial = dsqrt(d * d + yy * yy);
                    if (mode == 3) {
                        cliff(radial);
                    } else if (env.screen_length_wl - radial >= 0) {
                        // Adding screen_t2 keeps the logarithm finite at the centre: there dd /
                        // screen_t2 is 1, zs is 0 and the surface reflects like a perfect
                        // conductor.
                        const real dd = radial + env.screen_t2;
                        complex zs = env.screen_t1 * dd * dlog(dd / env.screen_t2);
                        // Screen and ground impedance act in parallel, normalised to kEta.
                        zs = zs * env.ground_zrati / (kEta * env.ground_zrati + zs);
                        use = fresnel(zs, cth, sth);
                    } else if (mode == 4) {
                        use = r1;
                    } else if (mode == 5) {
                        cliff(dr * cph + g.x[i]);
                    } else {
                        cliff(radial);
                    }
                }
                const complex t = segment_term(g, sol, i, rox, roy, roz, extra);
                const complex tx = t * g.cab[i], ty = t * g.sab[i], tz = t * g.salp[i];
                // Scaling the whole vector by rv and then adding the phi component times (rh - rv)
                // leaves that component scaled by rh.
                const complex p = (tx * phx + ty * phy) * (use.rh - use.rv);
                cx += tx * use.rv + p * phx;
                cy += ty * use.rv + p * phy;
                // The mirrored segment's vertical direction is reversed, hence the minus. With
                // both coefficients at -1 the horizontal image opposes the direct part and the
                // vertical one reinforces it.
                cz -= tz * use.rv;
            }
        }
        if (passes == 2) {
            if (mode < 2) {
                const complex p = (cx * phx + cy * phy) * (r.rh - r.rv);
                cx = cx0 + cx * r.rv + p * phx;
                cy = cy0 + cy * r.rv + p * phy;
                cz = cz0 - cz * r.rv;
            } else {
                // The coefficients were already applied segment by segment, so only the direct
                // sums are added back.
                cx += cx0;
                cy += cy0;
                cz += cz0;
            }
        }
    }
    if (g.m == 0) {
        return {(cx * thx + cy * thy + cz * thz) * k3, (cx * phx + cy * phy) * k3};
    }
    complex ex = 0, ey = 0, ez = 0;
    const std::size_t n = static_cast<std::size_t>(g.n);
    const int passes = env.ground_kind == 2 ? 2 : 1;
    for (int ip = 0; ip < passes; ++ip) {
        const real rz = ip == 0 ? cth : -cth;
        complex gx = 0, gy = 0, gz = 0;
        for (int pp = 0; pp < g.m; ++pp) {
            const std::size_t p = static_cast<std::size_t>(pp);
            const real psi = kTwoPi * (rox * g.patch_x[p] + roy * g.patch_y[p] + rz * g.patch_z[p]);
            const complex w = g.patch_area[p] * complex(dcos(psi), dsin(psi));
            // Patch currents follow the n segment unknowns as x, y, z triples.
            gx += sol.solution_vector[n + 3 * p] * w;
            gy += sol.solution_vector[n + 3 * p + 1] * w;
            gz += sol.solution_vector[n + 3 * p + 2] * w;
        }
        // c is the radial component; subtracting it leaves only the transverse field. In the image
        // pass this uses the mirrored direction, so it must precede the reflection.
        const complex c = rox * gx + roy * gy + rz * gz;
        gx = k4 * (c * rox - gx);
        gy = k4 * (c * roy - gy);
        gz = k4 * (c * rz - gz);
        if (ip == 0) {
            ex = gx;
            ey = gy;
            ez = gz;
            continue;
        }
        if (env.ground_type == 1) {
            gx = -gx;
            gy = -gy;
            gz = -gz;
        } else {
            const Reflection r = fresnel(env.ground_zrati, cth, sth);
            const complex p = (gx * phx + gy * phy) * (r.rh - r.rv);
            gx = gx * r.rv + p * phx;
            gy = gy * r.rv + p * phy;
            gz = gz * r.rv;
        }
        ex += gx;
        ey += gy;
        ez -= gz;
    }
    // The wire sums already include their ground image, so they join after the patch loop and must
    // not be reflected again.
    ex += cx * k3;
    ey += cy * k3;
    ez += cz * k3;
    return {ex * thx + ey * thy + ez * thz, ex * phx + ey * phy};
}

NearGroundValue near_ground_field(const FarFieldContext& ctx, real rho, real phi, real z) {
    const GeometryStore& g = *ctx.geometry;
    const SolutionWork& sol = *ctx.solution;
    const FieldEnvironment& env = *ctx.environment;
    const complex u = env.ground_zrati;
    const real r = dsqrt(rho * rho + z * z);
    const complex range(dcos(-kTwoPi * r), dsin(-kTwoPi * r));
    if (env.ground_kind == 1 || cabs(u) > real(0.5) || r > real(100000)) {
        // Heights below 1e-20, negative ones included, are treated as the horizon, which avoids
        // dividing by zero.
        const real theta = z >= real(1e-20) ? datan(rho / z) : real(1.570796326794895);
        const FarFieldValue f = far_field(ctx, theta, phi);
        return {f.e_theta * range / r, f.e_phi * range / r, complex(0, 0)};
    }
    // Space wave and ground wave of every segment by the Norton formulas.
    const complex u2 = u * u;
    const real cph = dcos(phi), sph = dsin(phi);
    const real rx = rho * cph, ry = rho * sph;
    complex cx = 0, cy = 0, cz = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(g.n); ++i) {
        const real dx = g.cab[i], dy = g.sab[i], dz = g.salp[i];
        const real ix = rx - g.x[i], iy = ry - g.y[i];
        const real h = dsqrt(ix * ix + iy * iy);
        // Straight above a segment the horizontal direction is undefined, so the x axis stands in.
        real hx = 1, hy = 0;
        if (h >= real(1e-6)) {
            hx = ix / h;
            hy = iy / h;
        }
        // calp becomes the horizontal share of the segment direction. For a nearly vertical
        // segment the azimuth is arbitrary and calp stays below 1e-6, so the terms it multiplies
        // almost vanish.
        real calp = 1 - dz * dz, cbet = 1, sbet = 0;
        if (calp >= real(1e-6)) {
            calp = dsqrt(calp);
            cbet = dx / calp;
            sbet = dy / calp;
        }
        const real cphp = hx * cbet + hy * sbet, sphp = hy * cbet - hx * sbet;
        GroundWavePath path[2];
        for (int k = 0; k < 2; ++k) {
            // Here the source is mirrored, not the direction: ref flips the segment's height and
            // vertical direction, since each path has its own direction to the point.
            const real ref = k == 0 ? real(1) : real(-1);
            const real iz = z - g.z[i] * ref;
            const real dist = dsqrt(ix * ix + iy * iy + iz * iz);
            const real nx = ix / dist, ny = iy / dist, nz = iz / dist;
            const real omega = -(nx * dx + ny * dy + nz * dz * ref);
            const real psi = kTwoPi * (g.x[i] * nx + g.y[i] * ny + g.z[i] * nz * ref);
            // segment_factor integrates over phase; dividing by two pi turns that back into length
            // in wavelengths.
            const complex term = complex(dcos(psi), dsin(psi)) * segment_factor(g, sol, i, omega) / kTwoPi;
            path[k] = {term, dist, iz};
        }
        const NortonFields nf = norton_ground_wave(u, u2, path[0], path[1]);
        const complex erh = nf.erh * cphp * calp + nf.erv * dz;
        const complex eph = nf.eph * sphp * calp;
        const complex ezh = nf.ezh * cphp * calp + nf.ezv * dz;
        // Turns the radial and azimuthal parts, which are relative to this segment, into common x
        // and y components so that segments can be summed.
        cx += erh * hx - eph * hy;
        cy += erh * hy + eph * hx;
        cz += ezh;
    }
    // The phase from the origin to the point is common to the segments, since each term carried
    // only its phase relative to the origin.
    cx *= range;
    cy *= range;
    cz *= range;
    const real nx = rx / r, ny = ry / r, nz = z / r;
    const real thx = nz * cph, thy = nz * sph, thz = -rho / r;
    return {cx * thx + cy * thy + cz * thz, -cx * sph + cy * cph, cx * nx + cy * ny + cz * nz};
}

}  // namespace qir2c::QIR2C_BUILD
