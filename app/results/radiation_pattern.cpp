// Pattern rows and pattern statistics (see radiation_pattern.hpp).
#include "results/radiation_pattern.hpp"

#include <algorithm>
#include <cmath>

#include "results/field_scanner.hpp"

namespace kalvor {

// Copies the row's text instead of parsing it, so the element doesn't depend on the caller's line
// buffer; rotate is held back until cachePattern adds it to phi.
std::optional<PatternElement> PatternElement::initWithLine(std::string_view line, float rotate) {
    if (line.size() < 16) return std::nullopt;
    PatternElement e;
    e.rotate_ = rotate;
    e.line_.assign(line.substr(0, 159));
    return e;
}

// A row that can't be parsed still yields a record: its theta is above 361, while phi and both
// circular gains stay at 0.
PatternInfo PatternElement::info() const {
    if (!cached_) cachePattern();
    return w_;
}

bool PatternElement::cachePattern() const {
    if (cached_) return true;
    w_.theta = 400;
    float phi = 0, axialRatio = 0, tilt = 0;
    char sense = ' ';
    scan(line_, "%f %f %f %f %f %f %f %c", &w_.theta, &phi, &w_.dBv, &w_.dBh, &w_.dBt, &axialRatio, &tilt,
         &sense);
    if (w_.theta > 361) return false;  // too large, or unreadable (theta keeps its preset)
    // One turn at most is added or removed: 350 + 30 becomes 20, 10 - 30 becomes 340, and exactly
    // 360 stays 360.
    phi += rotate_;
    if (phi > 360) {
        phi -= 360;
    } else if (phi < 0) {
        phi += 360;
    }
    w_.phi = phi;
    // Share of the power in the co- and counter-rotating circular components of an
    // ellipse of axial ratio r: (1 +- r)^2 / (2 (1 + r^2)), bounded 100 dB down.
    const float c = 1 + axialRatio * axialRatio;
    // At r = 1, c is 2: the plus share is 1 (0 dB) and the minus share 0, which the clamp lifts to
    // 1e-10 (-100 dB) so that log10 never sees zero. At r = 0 both shares are 0.5, about -3.01 dB.
    const double r = axialRatio;
    const double plusShare = std::clamp((c + 2 * r) / (2.0 * c), 1e-10, 1.0);
    const double minusShare = std::clamp((c - 2 * r) / (2.0 * c), 1e-10, 1.0);
    const float plus = static_cast<float>(10 * std::log10(plusShare));
    const float minus = static_cast<float>(10 * std::log10(minusShare));
    // Any letter but R gives the plus share to the left; at r = 0 the shares are equal and the
    // choice has no effect.
    if (sense == 'R') {
        w_.dBr = w_.dBt + plus;
        w_.dBl = w_.dBt + minus;
    } else {
        w_.dBl = w_.dBt + plus;
        w_.dBr = w_.dBt + minus;
    }
    cached_ = true;
    return true;
}

std::optional<RadiationPattern> RadiationPattern::initWithArray(std::vector<PatternElement> elements,
                                                                double frequency) {
    // Both front() and the division by the row count below rely on this check.
    if (elements.empty()) return std::nullopt;
    RadiationPattern p;
    p.array_ = std::move(elements);
    for (const PatternElement& e : p.array_) e.cachePattern();
    const PatternInfo first = p.array_.front().info();
    const float theta0 = first.theta, phi0 = first.phi;
    float sumTheta = 0, sumPhi = 0;
    for (const PatternElement& e : p.array_) {
        const PatternInfo w = e.info();
        // Steps are measured from the first row, not between neighbours.
        const float dt = std::fabs(w.theta - theta0);
        // The 0.01 degree floor keeps rows that share the first row's angle from making the step
        // zero.
        if (dt > 0.01f && dt < p.dTheta_) p.dTheta_ = dt;
        const float dp = std::fabs(w.phi - phi0);
        if (dp > 0.01f && dp < p.dPhi_) p.dPhi_ = dp;
        if (w.theta < p.mintheta_) p.mintheta_ = w.theta;
        if (w.theta > p.maxtheta_) p.maxtheta_ = w.theta;
        if (w.phi < p.minphi_) p.minphi_ = w.phi;
        if (w.phi > p.maxphi_) p.maxphi_ = w.phi;
        if (w.dBv > p.maxDBv_) p.maxDBv_ = w.dBv;
        if (w.dBh > p.maxDBh_) p.maxDBh_ = w.dBh;
        if (w.dBl > p.maxDBl_) p.maxDBl_ = w.dBl;
        if (w.dBr > p.maxDBr_) p.maxDBr_ = w.dBr;
        if (w.dBt > p.maxDBt_) {
            p.maxDBt_ = w.dBt;
            p.thetaAtMaxGain_ = w.theta;
            p.phiAtMaxGain_ = w.phi;
        }
        // A maximum at a negative theta is reported at the mirrored direction.
        if (p.thetaAtMaxGain_ < 0) {
            // Theta -30 at phi 200 becomes theta 30 at phi 20. Once flipped, theta is positive, so
            // later rows don't flip it again.
            p.thetaAtMaxGain_ = -p.thetaAtMaxGain_;
            p.phiAtMaxGain_ += 180;
            if (p.phiAtMaxGain_ >= 360) p.phiAtMaxGain_ -= 360;
        }
        // The means are taken over rows, so an angle that occurs in more rows weighs more.
        sumTheta += w.theta;
        sumPhi += w.phi;
    }
    const float count = static_cast<float>(p.array_.size());
    p.meanTheta_ = sumTheta / count;
    p.meanPhi_ = sumPhi / count;
    p.frequency_ = frequency;
    return p;
}

}  // namespace kalvor
