// Thin-wire and extended thin-wire kernels, their Green's functions and the adaptive
// integral of the constant-current part.
#include "solver/wire_kernels.hpp"

#include <algorithm>

#include "solver/math.hpp"
#include "solver/romberg.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Computes the axial and radial electric field of one straight source segment for sine, cosine and
// constant currents. Both kernels evaluate Green's function terms at the two segment ends and
// combine them into the sine and cosine fields. The constant-current axial field also needs an
// integral along the segment, which comes from a Romberg integration of a smooth integrand. The
// self term has its singular part removed before the integration and added back in closed form.
// There is no shared state; lengths are in wavelengths except inside the integral, where they are
// in radians.
constexpr real kTwoPiSquared = 39.478417604357354;
// Field factor j * eta / (8 pi^2) as the kernels use it (a single-precision value widened).
const complex kFieldFactor{0, 4.771341323852539};

// Integrand co(t) - j si(t) of the constant part.
struct ConstantPartIntegrand {
    bool self_term;
    real rhk, zpk;
    complex operator()(real t) const {
        const real dt = t - zpk;
        const real d = dsqrt(rhk * rhk + dt * dt);
        // d is at least |rhk|, so a nonzero rhk keeps these divisions finite even where t passes
        // zpk.
        const real si = dsin(d) / d;
        real co;
        // For the self term 1/d is taken out of cos(d)/d, leaving a smooth integrand;
        // kernel_integral adds its integral back.
        if (!self_term) {
            co = dcos(d) / d;
        } else if (d >= 0.2) {
            co = (dcos(d) - 1) / d;
        } else {
            // Close to zero, cos(d) - 1 would lose digits by cancellation, so the series -d/2 +
            // d^3/24 - d^5/720 is used. For d = 0.1 it gives about -0.049958.
            const real d2 = d * d;
            co = ((-0.00138888889 * d2 + 0.0416666667) * d2 - 0.5) * d;
        }
        return {co, -si};
    }
};

}  // namespace

// gzp leaves out the distance factor: callers multiply it by zz for the axial part or by rh for
// the radial one.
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
    // t1 and t2 carry the radius correction, in the square of a. With a = 0 both vanish and gz
    // falls back to the plain g0.
    const real t1 = real(0.25) * a2 * rh * rh / (r2 * r2);
    const real t2 = real(0.5) * a2 / r2;

    ExtendedGreen g;
    const complex gr0 = g0 * (real(1) + t1 * c2);
    g.gz = gr0 - t2 * c1 * g0;
    const complex grp0 = (t1 * c3 - c1) * g0 / r2;
    const complex w = t2 * c2 * g0 / r2;
    // Unlike PointGreen::gzp, this one already contains the factor zz.
    g.gzp = (grp0 + w) * zz;
    g.gzz = -zz * c1 * g0 / r2;
    if (!inside) {
        g.grk = (grp0 + real(2) * w) * rh;
        // On the axis the division by rh is impossible, so the two radial terms are set to zero.
        if (rh <= 1e-10) {
            g.gr = g.grp = 0;
        } else {
            g.gr = gr0 / rh;
            g.grp = grp0 * zz / rh;
        }
    } else {
        // Here a is the smaller of the two radii, which the caller has swapped, so these forms
        // need no division by it.
        const real half_a = a / 2;
        g.gr = -half_a * c1 * g0 / r2;
        g.grp = half_a * c2 * g0 * zz / (r2 * r2);
        g.grk = half_a * c2 * g0 * rh * rh / (r2 * r2) - a * c1 * g0 / r2;
    }
    return g;
}

// For ij == 0 hi is ignored and only lo to 0 is integrated, which is right only when lo = -hi and
// zpk = 0. rhk must be positive for the logarithm.
KernelIntegral kernel_integral(int ij, real lo, real hi, real rhk, real zpk, std::FILE* listing) {
    const ConstantPartIntegrand f{ij == 0, rhk, zpk};
    // The self term is symmetric: integrate one half and double it.
    const real upper = ij == 0 ? real(0) : hi;
    const real length = upper - lo;
    const complex sum = romberg_integral(f, lo, upper, listing, "\n  STEP SIZE LIMITED AT z = %10.5f");
    // The integrand is co - j si, so the sine integral is minus the imaginary part of the sum.
    KernelIntegral out{sum.real(), -sum.imag()};
    if (ij == 0) {
        // Adds back the integral of 1/sqrt(rhk^2 + t^2) over the half segment, then doubles. With
        // rhk = 3 and length = 4 the logarithm is ln(9/3) = 1.0986.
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
    // Signed axial distances from the point to end 1 and end 2: s = 0.1 and zp = 0.02 give -0.07
    // and 0.03.
    const real z1 = -(sh + zp);
    const real z2 = sh - zp;
    const complex& c = kFieldFactor;

    const PointGreen e1 = point_green(z1, rho);
    const PointGreen e2 = point_green(z2, rho);
    const complex gzp1 = e1.gzp * z1;
    const complex gzp2 = e2.gzp * z2;

    KernelFields k;
    // The sine changes sign between the ends while the cosine does not, so end differences turn
    // into sums in the ss terms.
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
    // Inside the tube the two radii trade places, so the expansion runs in the smaller one, b.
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
        // A kind 2 end takes its values from the true rho, not the swapped rh, and fills the same
        // fields with the same factors so the sums below need no case split.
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
    // Second-order weight of the tube radius: b = 0.01 gives bk2 of about 0.00099.
    const real bk2 = bk * bk / 4;
    k.ezk = -c * (g2.gzp - g1.gzp + kTwoPiSquared * (1 - bk2) * complex(in.cint, -in.sint) -
                  bk2 * (g2.gzz - g1.gzz));
    return k;
}

}  // namespace qir2c::QIR2C_BUILD
