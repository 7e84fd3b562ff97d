// Junction charge factors: see junction_charges.hpp.
#include "qir42/solution/junction_charges.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/kernels/wire_kernel.hpp"
#include "qir42/kernels/wire_kernel_detail.hpp"
#include "qir42/numerics/special_functions.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_column.hpp"

namespace qir42 {
namespace {

// The unknowns of wire w start at 3w in this order: charge weight at the junction, charge weight
// at distance delta, and a uniform charge running along the whole wire. The 3 * w + 1 to 3 * w + 3
// subscripts in qsolve rely on this order.
constexpr int kUnknownsPerWire = 3;

// Returns a reference, so callers both test and assign the stored factor through it; a negative
// end picks end 1, anything else end 2.
complex& factor_of(int seg, int end) { return end < 0 ? juncq_mod.qsege1(seg) : juncq_mod.qsege2(seg); }

struct Wire {
    double start[3];  // the junction point
    double dir[3];    // unit vector away from the junction
    double radius;
};

// Re-expresses a segment as seen from the junction. For end 1 the start is centre minus half a
// length and the direction is kept; for end 2 the direction is reversed, so the same formula lands
// on the other end.
Wire wire_at(int seg, int end) {
    const double d[3] = {model_data.cab(seg), model_data.sab(seg), model_data.salp(seg)};
    const double c[3] = {model_data.x(seg), model_data.y(seg), model_data.z(seg)};
    const double h = model_data.si(seg) / 2.0;
    Wire w{};
    const double sign = end < 0 ? 1.0 : -1.0;  // away from the junction
    for (int a = 0; a < 3; ++a) {
        w.dir[a] = sign * d[a];
        w.start[a] = c[a] - w.dir[a] * h;
    }
    w.radius = model_data.bi(seg);
    return w;
}

}  // namespace

// Integrates exp(-jkR)/R over a sub-segment of length delta centred at the origin, with source
// weights z' + h (rising) and h - z' (falling). The weights run from 0 to delta, not 0 to 1, so
// the solved coefficients must be multiplied by delta to give a density. The series stops at the
// fourth power of k(R - R0), which needs k * delta to be small.
void spmpot(double rho, double zp, double delta, complex k, complex& rising, complex& falling) {
    const double h = delta / 2.0;
    const wire_detail::ClosedIntegrals c = wire_detail::closed_integrals(h, zp, rho);
    const double r0 = std::sqrt(rho * rho + zp * zp);
    const complex mjk = -complex(0.0, 1.0) * k;
    // exp(-jkR) = exp(-jkR0) sum_m (-jk)^m (R - R0)^m / m!, regrouped in powers of R.
    static constexpr double kBinomial[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    static constexpr double kFactorial[5] = {1, 1, 2, 6, 24};
    // Entry n is the integral of R^(n-1), matching the power that an multiplies; n = 1 is simply
    // the length 2h.
    const double jn[5] = {c.j0, 2.0 * h, c.j2, c.j3, c.j4};
    complex ig = 0.0, it = 0.0;
    for (int n = 0; n <= 4; ++n) {
        complex an = 0.0;
        for (int m = n; m <= 4; ++m)
            an += std::pow(mjk, m) / kFactorial[m] * kBinomial[m][n] * std::pow(-r0, m - n);
        // int (z' - zp) R^(n-1) dz' = [R^(n+1) / (n+1)] between the ends.
        const double kn = (std::pow(c.ru, n + 1) - std::pow(c.rl, n + 1)) / (n + 1);
        ig += an * jn[n];
        it += an * kn;
    }
    const complex e = zzexp(mjk * r0);
    ig *= e;
    it *= e;
    // With it weighted by z' - zp, adding (zp + h) * ig leaves the weight z' + h; the falling
    // weight follows the same way, and the two sum to delta * ig.
    rising = it + (zp + h) * ig;
    falling = (h - zp) * ig - it;
}

// Potential of a uniform unit charge on a half-infinite filament leaving start along direction.
// The infinite filament gives -j pi H0(2)(k rho); half of that covers the part beyond the foot of
// the perpendicular, and the finite integral adds the stretch between start and that foot, or
// subtracts it when the point lies behind start (t < 0).
complex scapox(const double point[3], const double start[3], double b, const double direction[3], complex k) {
    double d[3], t = 0.0;
    for (int a = 0; a < 3; ++a) {
        d[a] = point[a] - start[a];
        t += d[a] * direction[a];
    }
    // Starting from b squared keeps rho above zero for points on the axis, where the Hankel
    // function is singular.
    double r2 = b * b;
    for (int a = 0; a < 3; ++a) {
        const double v = d[a] - t * direction[a];
        r2 += v * v;
    }
    const double rho = std::sqrt(r2);
    complex integral = t == 0.0 ? complex(0.0) : exrint(rho, t / 2.0, std::abs(t), k);
    if (t < 0.0) integral = -integral;
    complex h0;
    hank2z(k * rho, h0);
    return integral - complex(0.0, sp(1.5707963f)) * h0;
}

std::vector<complex> qsolve(const std::vector<int>& segs, const std::vector<int>& ends, complex k) {
    const int m = static_cast<int>(segs.size());
    const int neq = kUnknownsPerWire * m;
    if (!segj_mod.pmatq.allocated() || segj_mod.jnqdim < neq) alloc_qmat(kUnknownsPerWire, m);
    const int lda = segj_mod.jnqdim;
    complex* a = segj_mod.pmatq.data();
    // The workspace is kept between calls and the fill below accumulates with +=, so old entries
    // must be cleared first.
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(lda) * lda; ++i) a[i] = 0.0;
    // Unit potential at all match points; solve later overwrites this vector with the charge
    // coefficients.
    for (int i = 1; i <= neq; ++i) segj_mod.rhsq(i) = 1.0;

    // qmfil: sub-segment length and the scaled radii.
    double bmax = 0.0, stot = 0.0;
    for (int s : segs) {
        bmax = std::max(bmax, model_data.bi(s));
        stot += model_data.si(s);
    }
    double f = 1.0;
    // Shrinks the radii of junctions of three or more wires so that f * bmax * |k| * m stays
    // within the limit. With m = 4 and bmax * |k| = 0.05, f is 0.0628318 / 0.2, about 0.314.
    if (m > 2) f = std::min(1.0, sp(0.0628318f) / (bmax * std::abs(k) * m));
    // One step serves all wires: the mean segment length, but no less than the largest scaled
    // radius.
    const double delta = std::max(f * bmax, stot / m);
    std::vector<Wire> wires;
    for (int w = 0; w < m; ++w) wires.push_back(wire_at(segs[w], ends[w]));
    // Stored as (unknown, match point): factr transposes, so rows become equations.
    auto at = [&](int unknown, int row) -> complex& {
        return a[unknown + static_cast<std::int64_t>(row) * lda];
    };
    const double along[3] = {delta / 2.0, delta, 2.0 * delta};
    for (int w = 0; w < m; ++w) {
        for (int r = 0; r < 3; ++r) {
            const int row = kUnknownsPerWire * w + r;
            double p[3];
            for (int c = 0; c < 3; ++c) p[c] = wires[w].start[c] + along[r] * wires[w].dir[c];
            for (int v = 0; v < m; ++v) {
                const Wire& wv = wires[v];
                const double bv = f * wv.radius;
                for (int sub = 0; sub < 2; ++sub) {
                    double cc[3], dd[3], zp = 0.0;
                    for (int c = 0; c < 3; ++c) {
                        cc[c] = wv.start[c] + (sub == 0 ? 0.5 : 1.5) * delta * wv.dir[c];
                        dd[c] = p[c] - cc[c];
                        zp += dd[c] * wv.dir[c];
                    }
                    double r2 = bv * bv;
                    for (int c = 0; c < 3; ++c) {
                        const double q = dd[c] - zp * wv.dir[c];
                        r2 += q * q;
                    }
                    complex rising, falling;
                    spmpot(std::sqrt(r2), zp, delta, k, rising, falling);
                    // The two sub-segments form a piecewise linear charge: x1 falls from the
                    // junction to delta, x2 rises to delta and falls to zero at 2 * delta. The
                    // rising part of the second one is dropped, which pins that far end to zero.
                    if (sub == 0) {
                        at(kUnknownsPerWire * v, row) += falling;
                        at(kUnknownsPerWire * v + 1, row) += rising;
                    } else {
                        at(kUnknownsPerWire * v + 1, row) += falling;
                    }
                }
                at(kUnknownsPerWire * v + 2, row) += delta * scapox(p, wv.start, bv, wv.dir, k);
            }
        }
    }
    factr(neq, a, segj_mod.ipq.data(), lda);
    solve(neq, a, segj_mod.ipq.data(), segj_mod.rhsq.data(), lda);

    // qjratv: a charge measure per wire, relative to the first.
    std::vector<complex> ratios(m);
    complex c1 = 0.0;
    for (int w = 0; w < m; ++w) {
        const complex x1 = segj_mod.rhsq(3 * w + 1), x2 = segj_mod.rhsq(3 * w + 2),
                      x3 = segj_mod.rhsq(3 * w + 3);
        complex cw;
        // The measure is the density at a distance e from the junction. One or two wires use e =
        // 0; larger junctions interpolate between x1 and x2, with e the larger of radius and half
        // length, capped at delta. At e = delta this becomes delta * (x2 + x3).
        if (m < 3) {
            cw = delta * (x1 + x3);
        } else {
            const double e = std::min(delta, std::max(model_data.bi(segs[w]), model_data.si(segs[w]) / 2.0));
            cw = (delta - e) * x1 + e * x2 + delta * x3;
        }
        if (w == 0) c1 = cw;
        ratios[w] = cw / c1;
    }
    ratios[0] = 1.0;
    return ratios;
}

// Fills the factor of both ends of all segments. Each pass gathers the wires meeting at one end
// and writes the factors of the whole group at once, so a junction is solved from the first of its
// ends reached.
void jnqset() {
    const int mode = gnd.ground_flag == 2 ? 2 : 1;
    const int n = model_data.n;
    for (int i = 1; i <= n; ++i) {
        juncq_mod.ipqend(i) = 0;
        juncq_mod.qsege1(i) = juncq_mod.qsege2(i) = 0.0;
    }
    for (int i = 1; i <= n; ++i) {
        for (int end : {-1, 1}) {
            // A nonzero real part marks an end already handled through another member of its
            // junction; this depends on the zeroing loop above.
            if (factor_of(i, end).real() != 0.0) continue;
            JunctionList l = jnfind(i, end, mode);
            // The end being visited goes last, so when it has neighbours one of them is segs[0],
            // which sets the medium below and is the wire the qsolve ratios refer to.
            l.segs.push_back(i);
            l.ends.push_back(end);
            const int m = static_cast<int>(l.segs.size());
            if (l.other_side) {
                for (int w = 0; w < m; ++w) {
                    const int s = l.segs[w];
                    const bool first = l.ends[w] < 0;
                    // Builds a code per segment: 1 for end 1, 2 for end 2, 3 when both ends are at
                    // such junctions. The factor stored for these ends is a wave number, not a
                    // charge ratio.
                    juncq_mod.ipqend(s) += first ? 1 : 2;
                    const double z = model_data.z(s);
                    factor_of(s, l.ends[w]) = (first ? z > 0.0 : z >= 0.0) ? gnd.k_upper : gnd.k_ground;
                }
            } else if (!l.radius_differs && m < 3) {
                // One or two wires of equal radius share the charge evenly, so no system is
                // solved.
                for (int w = 0; w < m; ++w) factor_of(l.segs[w], l.ends[w]) = 1.0;
            } else {
                const complex k = model_data.z(l.segs[0]) < 0.0 ? gnd.k_ground : gnd.k_upper;
                if (setjn.junctionopt == 1) {
                    const std::vector<complex> r = qsolve(l.segs, l.ends, k);
                    for (int w = 0; w < m; ++w) factor_of(l.segs[w], l.ends[w]) = r[w].real();
                } else {
                    for (int w = 0; w < m; ++w) {
                        const double b = model_data.bi(l.segs[w]);
                        // Closed-form alternative using Euler's constant, in which a thicker wire
                        // gets a larger factor: k * b = 0.01 gives 1 / (5.298 - 0.577), about
                        // 0.212, and 0.001 gives about 0.142.
                        factor_of(l.segs[w], l.ends[w]) = 1.0 / (std::log(2.0 / (k * b)) - sp(0.5772157f));
                    }
                }
            }
        }
    }
}

}  // namespace qir42
