// Integration paths of the Sommerfeld integrals and the field components of one point.
#include "solver/shared/sommerfeld_contour.hpp"

#include <algorithm>
#include <cmath>

namespace qir2c {
namespace {

using cdouble = std::complex<double>;

constexpr double kK2 = kFreeSpaceWaveNumber;
constexpr double kPieceLength = 0.6283185308;  // a tenth of a period of exp(j lambda max(rho, z))

SixValues negated(const SixValues& v) {
    SixValues r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = -v[i];
    return r;
}

SixValues sum_of(const SixValues& a, const SixValues& b) {
    SixValues r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = a[i] + b[i];
    return r;
}

SixValues difference_of(const SixValues& a, const SixValues& b) {
    SixValues r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = a[i] - b[i];
    return r;
}

}  // namespace

SixValues integrate_bessel_form(const ContourIntegrand& f, double rho, double z, double tkmag) {
    const double d = 1.0 / std::max(rho, z);
    const cdouble b(d, -d);
    SixValues first_leg;
    if (d > tkmag) {
        const cdouble mid(0.1 * tkmag, -0.1 * tkmag);
        first_leg = sum_of(contour_romberg(f, 0.0, mid, 2), contour_romberg(f, mid, b, 2));
    } else {
        first_leg = contour_romberg(f, 0.0, b, 2);
    }
    return gshank(f, b, cdouble(kPieceLength * d, 0.0), first_leg);
}

SixValues integrate_hankel_form(const ContourIntegrand& f, double rho, double z, cdouble k1) {
    const cdouble p1(0.0, 0.4 * kK2);
    const cdouble p2(0.6 * kK2, -0.2 * kK2);
    const cdouble p3(1.02 * kK2, -0.2 * kK2);
    const SixValues s = negated(sum_of(contour_romberg(f, p1, p2, 2), contour_romberg(f, p2, p3, 2)));

    const double slope = z > 0.001 * rho ? rho / z : 1000.0;
    const double d = kPieceLength / std::max(rho, z);
    const cdouble step_left = cdouble(-1.0, slope) * (d / std::sqrt(1.0 + slope * slope));
    const cdouble step_right = -std::conj(step_left);
    // The tail from p1 out to infinity less the piece p1 ... p3: its negative is the path
    // in from infinity to p3.
    const SixValues left_tail = gshank(f, p1, step_left, s);
    const double k1_real = k1.real();

    // When the k1 branch point lies far right of k2, the path from p3 goes round the cut
    // that rises from k1: up from p3, down to just left of k1, across below it and out from
    // just right of it. That pays when the path below k1 would be long and oscillating;
    // when the point is high enough for the integrand to decay fast below k1 (the straight
    // line from p3 towards infinity passes well clear of k1) the path below k1 is taken.
    bool around_cut = rho >= 1e-10 && rho * (k1_real - kK2) >= 12.56637061435916;
    if (around_cut && z >= 1e-10) {
        const cdouble q = cdouble(-z, rho) * (k1 - p3);
        if (-q.real() / std::abs(q.imag()) > 4.0 * rho / z) around_cut = false;
    }
    if (around_cut) {
        const cdouble c1 = k1 - cdouble(0.1, 0.20000000298023224);
        const cdouble c2 = c1 + 0.2;
        const cdouble up(0.0, d);
        const SixValues up_from_c1 = gshank(f, c1, up, left_tail);
        const SixValues across = contour_romberg(f, c1, c2, 1);
        const SixValues up_from_p3 = gshank(f, p3, up, difference_of(across, up_from_c1));
        return gshank(f, c2, step_right, up_from_p3);
    }
    // Pass below the branch point k1, then bend out to infinity.
    const double r = std::max(1.01 * k1_real, 7.28318530717958);
    const ContourBreak bend{cdouble(r, 0.99 * k1.imag()), step_right};
    const cdouble towards = bend.point - p3;
    const cdouble step_below = towards * (d / std::abs(towards));
    return gshank(f, p3, step_below, negated(left_tail), &bend);
}

GroundPointFields grid_point_fields(const SommerfeldConstants& constants, double rho, double z) {
    return grid_point_fields(constants, rho, z, contour_form_for(rho, z));
}

GroundPointFields grid_point_fields(const SommerfeldConstants& c, double rho, double z, ContourForm form) {
    const SommerfeldIntegrand integrand(c, rho, z, form);
    SixValues a = form == ContourForm::bessel ? integrate_bessel_form(integrand, rho, z, c.tkmag)
                                              : integrate_hankel_form(integrand, rho, z, c.k1);
    a[5] = a[5] * c.k1;
    constexpr double k2sq = kFreeSpaceWaveNumberSquared;
    return {std::conj(c.k1_squared * a[2]), std::conj(c.k1_squared * (a[1] + k2sq * a[4])),
            std::conj(k2sq * (a[0] + a[5])), -std::conj(k2sq * (a[3] + a[5]))};
}

}  // namespace qir2c
