// Thin-wire and extended thin-wire kernels, their Green's functions and the adaptive
// integral of the constant-current part.
#include "solver/wire_kernels.hpp"

#include <algorithm>

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

constexpr real kTwoPiSquared = 39.478417604357354;
// Field factor j * eta / (8 pi^2) as the kernels use it (a single-precision value widened).
const complex kFieldFactor{0, 4.771341323852539};
constexpr complex kJ{0, 1};

real abs_real(real v) { return v < 0 ? -v : v; }

// Integrand co(t) - j si(t) of the constant part.
struct ConstantPartIntegrand {
    bool self_term;
    real rhk, zpk;
    complex operator()(real t) const {
        const real dt = t - zpk;
        const real d = dsqrt(rhk * rhk + dt * dt);
        const real si = dsin(d) / d;
        real co;
        if (!self_term) {
            co = dcos(d) / d;
        } else if (d >= 0.2) {
            co = (dcos(d) - 1) / d;
        } else {
            const real d2 = d * d;
            co = ((-0.00138888889 * d2 + 0.0416666667) * d2 - 0.5) * d;
        }
        return {co, -si};
    }
};

// Relative agreement of two Romberg estimates, real and imaginary parts separately.
bool agrees(const complex& coarse, const complex& fine) {
    const real den = std::max(abs_real(fine.real()), abs_real(fine.imag()));
    if (den < 1e-37) return true;
    const complex diff = coarse - fine;
    return abs_real(diff.real()) / den <= 1e-4 && abs_real(diff.imag()) / den <= 1e-4;
}

}  // namespace

PointGreen point_green(real zz, real rh) {
    const real r2 = zz * zz + rh * rh;
    const real r = dsqrt(r2);
    const real rk = kTwoPi * r;
    const complex gz = cexp(complex(0, -rk)) / r;
    return {gz, -complex(1, rk) * gz / r2};
}

ExtendedGreen extended_green(real zz, real rh, real a, real a2, bool inside) {
    const real r2 = zz * zz + rh * rh;
    const real r = dsqrt(r2);
    const real rk = kTwoPi * r;
    const complex g0 = cexp(complex(0, -rk)) / r;
    const complex c1(1, rk);
    const complex c2 = real(3) * c1 - rk * rk;
    const complex c3 = complex(6, rk) * (rk * rk) - real(15) * c1;
    const real t1 = real(0.25) * a2 * rh * rh / (r2 * r2);
    const real t2 = real(0.5) * a2 / r2;

    ExtendedGreen g;
    const complex gr0 = g0 * (real(1) + t1 * c2);
    g.gz = gr0 - t2 * c1 * g0;
    const complex grp0 = (t1 * c3 - c1) * g0 / r2;
    const complex w = t2 * c2 * g0 / r2;
    g.gzp = (grp0 + w) * zz;
    g.gzz = -zz * c1 * g0 / r2;
    if (!inside) {
        g.grk = (grp0 + real(2) * w) * rh;
        if (rh <= 1e-10) {
            g.gr = g.grp = 0;
        } else {
            g.gr = gr0 / rh;
            g.grp = grp0 * zz / rh;
        }
    } else {
        const real half_a = a / 2;
        g.gr = -half_a * c1 * g0 / r2;
        g.grp = half_a * c2 * g0 * zz / (r2 * r2);
        g.grk = half_a * c2 * g0 * rh * rh / (r2 * r2) - a * c1 * g0 / r2;
    }
    return g;
}

KernelIntegral kernel_integral(int ij, real lo, real hi, real rhk, real zpk, std::FILE* listing) {
    const ConstantPartIntegrand f{ij == 0, rhk, zpk};
    const real lower = lo;
    const real upper = ij == 0 ? real(0) : hi;
    const real length = upper - lower;
    const real ep = length / 655360;
    const real zend = upper - ep;

    complex sum = 0;
    long ns = 1;
    int nt = 0;
    real z = lower;
    complex g1 = f(z);
    for (;;) {
        real dz = length / static_cast<real>(ns);
        if (z + dz > upper) {
            dz = upper - z;
            if (abs_real(dz) <= ep) break;
        }
        complex g3 = f(z + dz / 2);
        complex g5 = f(z + dz);
        complex accepted;
        int accepted_steps;
        for (;;) {
            const complex t00 = (g1 + g5) * dz / real(2);
            const complex t01 = (t00 + dz * g3) / real(2);
            const complex t10 = (real(4) * t01 - t00) / real(3);
            if (agrees(t01, t10)) {
                accepted = t10;
                accepted_steps = 2;
                break;
            }
            const complex g2 = f(z + dz / 4);
            const complex g4 = f(z + 3 * dz / 4);
            const complex t02 = (t01 + (dz / 2) * (g2 + g4)) / real(2);
            const complex t11 = (real(4) * t02 - t01) / real(3);
            const complex t20 = (real(16) * t11 - t10) / real(15);
            if (agrees(t11, t20)) {
                accepted = t20;
                accepted_steps = 1;
                break;
            }
            if (ns < 65536) {
                // Halve the step and retry on its first half; the values at the quarter and
                // half points become the new midpoint and end.
                ns *= 2;
                nt = 0;
                dz /= 2;
                g5 = g3;
                g3 = g2;
                continue;
            }
            if (listing != nullptr) std::fprintf(listing, "\n  STEP SIZE LIMITED AT z = %10.5f", static_cast<double>(z));
            nt = 0;
            accepted = t20;
            accepted_steps = 1;
            break;
        }
        sum += accepted;
        nt += accepted_steps;
        z += dz;
        if (z >= zend) break;
        g1 = g5;
        if (nt >= 4 && ns > 1) {
            ns /= 2;
            nt = 1;
        }
    }

    // The integrand is co - j si, so the sine integral is minus the imaginary part of the sum.
    KernelIntegral out{sum.real(), -sum.imag()};
    if (ij == 0) {
        out.cint = 2 * (out.cint + dlog((dsqrt(rhk * rhk + length * length) + length) / rhk));
        out.sint = 2 * out.sint;
    }
    return out;
}

KernelFields thin_wire_kernel(int ij, real s, real zp, real rho, std::FILE* listing) {
    const real sh = s / 2;
    const real shk = kTwoPi * sh;
    const real ss = dsin(shk);
    const real cs = dcos(shk);
    const real z1 = -(sh + zp);
    const real z2 = sh - zp;
    const complex& c = kFieldFactor;

    const PointGreen e1 = point_green(z1, rho);
    const PointGreen e2 = point_green(z2, rho);
    const complex gzp1 = e1.gzp * z1;
    const complex gzp2 = e2.gzp * z2;

    KernelFields k;
    k.ezs = c * ((e2.gz - e1.gz) * cs * kTwoPi - (gzp2 + gzp1) * ss);
    k.ezc = -c * ((e2.gz + e1.gz) * ss * kTwoPi + (gzp2 - gzp1) * cs);
    k.erk = c * (e2.gzp - e1.gzp) * rho;
    const KernelIntegral in = kernel_integral(ij, -shk, shk, kTwoPi * rho, kTwoPi * zp, listing);
    k.ezk = -c * (gzp2 - gzp1 + kTwoPiSquared * complex(in.cint, -in.sint));
    if (rho >= 1e-10) {
        const complex gzq1 = gzp1 * z1;
        const complex gzq2 = gzp2 * z2;
        k.ers = -c * ((gzq2 + gzq1 + e2.gz + e1.gz) * ss - (z2 * e2.gz - z1 * e1.gz) * cs * kTwoPi) / rho;
        k.erc = -c * ((gzq2 - gzq1 + e2.gz - e1.gz) * cs + (z2 * e2.gz + z1 * e1.gz) * ss * kTwoPi) / rho;
    } else {
        k.ers = k.erc = 0;
    }
    return k;
}

KernelFields extended_thin_wire_kernel(int ij, int end1_kind, int end2_kind, real radius, real s, real zp,
                                       real rho, std::FILE* listing) {
    const bool inside = rho < radius;
    const real rh = inside ? radius : rho;
    const real b = inside ? rho : radius;
    const real sh = s / 2;
    const real shk = kTwoPi * sh;
    const real ss = dsin(shk);
    const real cs = dcos(shk);
    const real z1 = -(sh + zp);
    const real z2 = sh - zp;
    const complex& c = kFieldFactor;

    auto end_terms = [&](real zend, int kind) {
        if (kind != 2) return extended_green(zend, rh, b, b * b, inside);
        const PointGreen p = point_green(zend, rho);
        ExtendedGreen g;
        g.gz = p.gz;
        g.gzp = p.gzp * zend;
        g.gr = p.gz / rho;
        g.grp = g.gzp / rho;
        g.grk = p.gzp * rho;
        g.gzz = 0;
        return g;
    };
    const ExtendedGreen g1 = end_terms(z1, end1_kind);
    const ExtendedGreen g2 = end_terms(z2, end2_kind);

    KernelFields k;
    k.ezs = c * ((g2.gz - g1.gz) * cs * kTwoPi - (g2.gzp + g1.gzp) * ss);
    k.ezc = -c * ((g2.gz + g1.gz) * ss * kTwoPi + (g2.gzp - g1.gzp) * cs);
    k.ers = -c * ((g2.grp * z2 + g1.grp * z1 + g2.gr + g1.gr) * ss - (z2 * g2.gr - z1 * g1.gr) * cs * kTwoPi);
    k.erc = -c * ((g2.grp * z2 - g1.grp * z1 + g2.gr - g1.gr) * cs + (z2 * g2.gr + z1 * g1.gr) * ss * kTwoPi);
    k.erk = c * (g2.grk - g1.grk);
    const KernelIntegral in = kernel_integral(ij, -shk, shk, kTwoPi * rh, kTwoPi * zp, listing);
    const real bk = kTwoPi * b;
    const real bk2 = bk * bk / 4;
    k.ezk = -c * (g2.gzp - g1.gzp + kTwoPiSquared * (1 - bk2) * complex(in.cint, -in.sint) - bk2 * (g2.gzz - g1.gzz));
    return k;
}

}  // namespace qir2c::QIR2C_BUILD
