// The two-port admittance of a feed-line section (see coax_type.hpp). Two different
// roundings of 2 pi appear on purpose: one for the angular frequency of the line
// constants, a shorter one for the skin-effect inductance.

#include <cmath>
#include <complex>

#include "model/coax_type.hpp"

namespace kq {

AdmittanceMatrix KQCoaxType::admittanceMatrixForLength(float length, double frequencyMHz) const {
    using Complex = std::complex<double>;
    const double f = frequencyMHz;
    const double v = velocityFactor_ * 299792458.0;
    const double omega = 6.283185307 * f * 1000000.0;
    const double omegaSkin = 6.28318 * f * 1000000.0;
    const double rootTerm = c1_ * std::sqrt(f);
    // Skin effect: series resistance and internal inductance grow together with sqrt(f).
    const Complex s = std::sqrt(Complex(c0_ * c0_, 2 * rootTerm * rootTerm));
    const double r = ro_ * s.real();
    const double l = ro_ / v + ro_ * s.imag() / omegaSkin;
    const double g = c2_ * f / ro_;
    const double c = 1.0 / (v * ro_);
    const Complex series(r, omega * l);
    const Complex shunt(g, omega * c);
    const Complex gamma = std::sqrt(series * shunt);
    const Complex zc = std::sqrt(series / shunt);
    const Complex gl = gamma * static_cast<double>(length);
    const Complex y11 = 1.0 / (zc * std::tanh(gl));
    const Complex y12 = -1.0 / (zc * std::sinh(gl));
    AdmittanceMatrix y;
    y.y11r = y.y22r = y11.real();
    y.y11i = y.y22i = y11.imag();
    y.y12r = y12.real();
    y.y12i = y12.imag();
    return y;
}

}  // namespace kq
