#pragma once
// The six Sommerfeld integrands of the field a dipole produces through a lossy ground, and
// the constants of one ground they depend on. Lengths are in wavelengths (free-space wave
// number k2 = 2 pi); the ground's wave number is k1 = k2 sqrt(conj(epscf)). The integrals
// run over the radial wave number lambda; the integrands use J0(lambda rho) along contours
// that start at lambda = 0 (the "Bessel form", for points high above the ground relative to
// their distance) or H0(1)(lambda rho) along contours from -infinity to +infinity (the
// "Hankel form", for everything else). Internally the time convention is exp(-jwt); the
// grid computation conjugates its results.

#include <complex>

#include "solver/shared/sommerfeld_integration.hpp"

namespace qir2c {

inline constexpr double kFreeSpaceWaveNumber = 6.28318530717958;           // k2, per wavelength
inline constexpr double kFreeSpaceWaveNumberSquared = 39.478417604357354;  // k2^2

// Constants derived from the complex relative permittivity of one ground.
struct SommerfeldConstants {
    std::complex<double> epscf;  // complex relative permittivity (negative imaginary part when lossy)
    std::complex<double> k1_squared;
    std::complex<double> k1;  // principal root of k1_squared
    double k1_real = 0.0;
    double tkmag = 0.0;  // 100 |k1|
    double tsmag = 0.0;  // 100 |k1|^2: beyond sqrt of this, gamma2 - gamma1 is taken from its expansion
    std::complex<double> cksm;           // k2^2 / (k1^2 + k2^2)
    std::complex<double> ct1, ct2, ct3;  // coefficients of the large-lambda expansion of gamma2 - gamma1

    static SommerfeldConstants for_ground(std::complex<double> epscf);
};

enum class ContourForm { bessel, hankel };

// sqrt(lambda^2 - k^2) on the branch the Bessel-form contours need: the principal root,
// a purely imaginary one turned to the negative imaginary axis.
std::complex<double> gamma_bessel(std::complex<double> lambda, std::complex<double> k_squared);
// sqrt(lambda + k) sqrt(lambda - k) with the branch cut of k rising vertically from k, as the
// Hankel-form contours need.
std::complex<double> gamma_hankel(std::complex<double> lambda, std::complex<double> k);

// The form the grids use at a point: Bessel when z >= 2 rho.
ContourForm contour_form_for(double rho, double z);

// The six integrands at horizontal distance rho and height z (z: sum of the source and
// observation heights above the ground), in the given form.
class SommerfeldIntegrand final : public ContourIntegrand {
  public:
    SommerfeldIntegrand(const SommerfeldConstants& constants, double rho, double z, ContourForm form)
        : c_(constants), rho_(rho), z_(z), form_(form) {}

    SixValues operator()(std::complex<double> lambda, std::complex<double> dlambda) const override;

  private:
    SommerfeldConstants c_;
    double rho_;
    double z_;
    ContourForm form_;
};

}  // namespace qir2c
