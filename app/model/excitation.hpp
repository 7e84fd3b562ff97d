#pragma once
// The one excitation a wire may carry: a voltage or current source (real and imaginary
// part) or an incident plane wave (theta, phi, eta in degrees). Immutable once made.

#include <cstdint>

namespace kq {

class KQExcitation {
  public:
    enum Type : std::int64_t {
        kVoltage = 1,
        kCurrent = 2,
        kLinearPlaneWave = 3,
        kRightHandPlaneWave = 4,
        kLeftHandPlaneWave = 5,
        kCurrentPhasor = 6,
        kCurrentPhasorDegrees = 7,
    };

    static KQExcitation initWithTypeRealImag(std::int64_t type, double re, double im) {
        KQExcitation e(type);
        e.real_ = re;
        e.imag_ = im;
        return e;
    }
    static KQExcitation initWithTypeThetaPhiEta(std::int64_t type, double theta, double phi, double eta) {
        KQExcitation e(type);
        e.theta_ = theta;
        e.phi_ = phi;
        e.eta_ = eta;
        return e;
    }

    std::int64_t excitationType() const { return type_; }
    double real() const { return real_; }
    double imag() const { return imag_; }
    double theta() const { return theta_; }
    double phi() const { return phi_; }
    double eta() const { return eta_; }

  private:
    explicit KQExcitation(std::int64_t type) : type_(type) {}

    std::int64_t type_;
    double real_ = 0, imag_ = 0;
    double theta_ = 0, phi_ = 0, eta_ = 0;
};

}  // namespace kq
