// Sommerfeld integrands and the constants of one ground.
#include "solver/shared/sommerfeld_integrand.hpp"

#include <cmath>

#include "solver/shared/bessel_hankel.hpp"

namespace qir2c {

using cdouble = std::complex<double>;

cdouble gamma_bessel(cdouble lambda, cdouble k_squared) {
    const cdouble g = std::sqrt(lambda * lambda - k_squared);
    if (g.real() == 0.0) return {0.0, -std::abs(g.imag())};
    return g;
}

cdouble gamma_hankel(cdouble lambda, cdouble k) {
    // The principal roots put a cut left of k along Im lambda = Im k; turning the sign over
    // the upper left of k moves it to the vertical line above k.
    const cdouble minus = lambda - k;
    const cdouble g = std::sqrt(lambda + k) * std::sqrt(minus);
    if (minus.real() < 0.0 && minus.imag() >= 0.0) return -g;
    return g;
}

SommerfeldConstants SommerfeldConstants::for_ground(cdouble epscf) {
    SommerfeldConstants c;
    c.epscf = epscf;
    c.k1_squared = kFreeSpaceWaveNumberSquared * std::conj(epscf);
    c.k1 = std::sqrt(c.k1_squared);
    c.k1_real = c.k1.real();
    c.tkmag = 100.0 * std::abs(c.k1);
    c.tsmag = 100.0 * (c.k1 * std::conj(c.k1)).real();
    c.cksm = kFreeSpaceWaveNumberSquared / (c.k1_squared + kFreeSpaceWaveNumberSquared);
    c.ct1 = 0.5 * (c.k1_squared - kFreeSpaceWaveNumberSquared);
    const cdouble k1_fourth = c.k1_squared * c.k1_squared;
    c.ct2 = 0.125 * (k1_fourth - 1558.5454565440327);
    c.ct3 = 0.0625 * (k1_fourth * c.k1_squared - 61528.90838881911);
    return c;
}

ContourForm contour_form_for(double rho, double z) {
    return z >= 2.0 * rho ? ContourForm::bessel : ContourForm::hankel;
}

SixValues SommerfeldIntegrand::operator()(cdouble lambda, cdouble dlambda) const {
    const cdouble w = lambda * rho_;
    const cdouble k2(kFreeSpaceWaveNumber, 0.0);
    cdouble b0, b0_derivative, gamma1, gamma2;
    if (form_ == ContourForm::bessel) {
        const FunctionWithDerivative j = bessel_j0(w);
        b0 = 2.0 * j.value;
        b0_derivative = 2.0 * j.derivative;
        gamma1 = gamma_bessel(lambda, c_.k1_squared);
        gamma2 = gamma_bessel(lambda, kFreeSpaceWaveNumberSquared);
    } else {
        const FunctionWithDerivative h = hankel(w);
        b0 = h.value;
        b0_derivative = h.derivative;
        gamma1 = gamma_hankel(lambda, c_.k1);
        gamma2 = gamma_hankel(lambda, k2);
    }

    // gamma2 - gamma1 loses every digit to cancellation far out on the contour; there its
    // expansion in 1/lambda is used, with the sign of the branch the contour is on.
    cdouble gamma_difference = gamma2 - gamma1;
    if (std::norm(lambda) >= c_.tsmag) {
        const cdouble e = 1.0 / (lambda * lambda);
        const cdouble series = ((c_.ct3 * e + c_.ct2) * e + c_.ct1) / lambda;
        if (lambda.imag() < 0.0) {
            gamma_difference = series;
        } else if (lambda.real() < kFreeSpaceWaveNumber) {
            gamma_difference = -series;
        } else if (lambda.real() > c_.k1_real) {
            gamma_difference = series;
        }
    }

    const cdouble den2 = c_.cksm * gamma_difference /
                         (gamma2 * (c_.k1_squared * gamma2 + kFreeSpaceWaveNumberSquared * gamma1));
    const cdouble den1 = 1.0 / (gamma1 + gamma2) - c_.cksm / gamma2;
    cdouble c = dlambda * lambda * std::exp(-gamma2 * z_);

    SixValues r;
    r[5] = c * b0 * den1 / c_.k1;
    c = c * den2;
    if (rho_ != 0.0) {
        const cdouble b0_over = b0_derivative / rho_;
        r[0] = -c * lambda * (b0_over + b0 * lambda);
        r[3] = c * lambda * b0_over;
    } else {
        r[0] = r[3] = -c * lambda * lambda * 0.5;
    }
    r[1] = c * gamma2 * gamma2 * b0;
    r[2] = -r[3] * gamma2 * rho_;
    r[4] = c * b0;
    return r;
}

}  // namespace qir2c
