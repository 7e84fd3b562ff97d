// Two-port networks, their admittance at a frequency and their NT and TL cards (see
// network.hpp).

#include "model/network.hpp"

#include <complex>
#include <cstdio>

#include "language/library_services.hpp"
#include "model/card_format.hpp"
#include "model/coax_type.hpp"
#include "model/wire.hpp"

namespace kq {
namespace {

using Complex = std::complex<double>;

// Hundreds digit of a port code (the crossing mark), truncating toward zero.
std::int64_t hundredsDigit(std::int64_t code) { return (code / 100) % 10; }

}  // namespace

// Only the static factories can reach this private constructor. Each one then fills in the fields
// its kind uses and leaves the others at zero or null. The ports are held weakly, so the caller
// must keep the wires alive elsewhere.
KQNetwork::KQNetwork(std::int64_t type, const std::shared_ptr<KQWire>& from, std::int64_t s1,
                     const std::shared_ptr<KQWire>& to, std::int64_t s2)
    : type_(type), from_(from), fromSegment_(s1), to_(to), toSegment_(s2) {}

std::shared_ptr<KQNetwork> KQNetwork::networkFrom(const std::shared_ptr<KQWire>& from, std::int64_t s1,
                                                  const std::shared_ptr<KQWire>& to, std::int64_t s2,
                                                  const AdmittanceMatrix& y) {
    std::shared_ptr<KQNetwork> n(new KQNetwork(kAdmittance, from, s1, to, s2));
    n->matrix_ = y;
    return n;
}

std::shared_ptr<KQNetwork> KQNetwork::networkFrom(const std::shared_ptr<KQWire>& from,
                                                  const std::shared_ptr<KQWire>& to,
                                                  const AdmittanceMatrix& y) {
    return networkFrom(from, 0, to, 0, y);
}

std::shared_ptr<KQNetwork> KQNetwork::transmissionLineFrom(const std::shared_ptr<KQWire>& from,
                                                           std::int64_t s1, const std::shared_ptr<KQWire>& to,
                                                           std::int64_t s2,
                                                           const TransmissionLineRecord& tl) {
    std::shared_ptr<KQNetwork> n(new KQNetwork(kTransmissionLine, from, s1, to, s2));
    n->tl_ = tl;
    return n;
}

std::shared_ptr<KQNetwork> KQNetwork::transmissionLineFrom(const std::shared_ptr<KQWire>& from,
                                                           const std::shared_ptr<KQWire>& to, double z0,
                                                           bool crossed, double length, double y1r,
                                                           double y1i, double y2r, double y2i) {
    // The sign of z0 is the only record of the crossing: a crossed 450 ohm line is stored as -450,
    // and card() writes that sign into the TL card.
    return transmissionLineFrom(from, 0, to, 0,
                                TransmissionLineRecord{crossed ? -z0 : z0, length, y1r, y1i, y2r, y2i});
}

// The matrix is not computed here because it changes with frequency; networkMatrix() derives it
// from the line type and length on every call.
std::shared_ptr<KQNetwork> KQNetwork::networkFrom(const std::shared_ptr<KQWire>& from, std::int64_t s1,
                                                  const std::shared_ptr<KQWire>& to, std::int64_t s2,
                                                  std::shared_ptr<const KQCoaxType> coax,
                                                  const CoaxCableParams& params, KQSystem& system) {
    std::shared_ptr<KQNetwork> n(new KQNetwork(kCableSection, from, s1, to, s2));
    n->coax_ = std::move(coax);
    n->params_ = params;
    system.setHasFrequencyDependentNetwork(true);
    return n;
}

// The type must be kSeriesTerminator or kParallelTerminator, and it is not checked here. R, L and
// C are narrowed to float, so they keep about seven significant digits.
std::shared_ptr<KQNetwork> KQNetwork::terminatorFrom(const std::shared_ptr<KQWire>& from, std::int64_t s1,
                                                     const std::shared_ptr<KQWire>& to, std::int64_t s2,
                                                     std::int64_t type, double r, double l, double c,
                                                     KQSystem& system) {
    std::shared_ptr<KQNetwork> n(new KQNetwork(type, from, s1, to, s2));
    n->terminatorR_ = static_cast<float>(r);
    n->terminatorL_ = static_cast<float>(l);
    n->terminatorC_ = static_cast<float>(c);
    system.setHasFrequencyDependentNetwork(true);
    return n;
}

AdmittanceMatrix KQNetwork::networkMatrix(double frequencyMHz) const {
    // Angular frequency in radians per second: 14 MHz gives about 8.796e7.
    const double omega = frequencyMHz * 6.283185307178 * 1000000.0;
    const double r = terminatorR_, l = terminatorL_, c = terminatorC_;
    AdmittanceMatrix y;
    switch (type_) {
        case kAdmittance:
            return matrix_;
        // Conductance and susceptance add directly in a parallel circuit. The floors on r and l
        // prevent division by zero, so a zero value becomes a near short. At 14 MHz, 100 pF gives
        // +0.0088 S and 1 uH gives -0.0114 S, together about -0.0026 S. Only y11 is set, so the
        // second port stays uncoupled.
        case kParallelTerminator: {
            const double g = r < 1e-8 ? 100000000.0 : 1.0 / r;
            const double b = l < 1e-12 ? -1e12 : -1.0 / l;
            y.y11r = g;
            y.y11i = c * omega + b / omega;
            return y;
        }
        // Impedances add in series, and the sum is then inverted. A capacitance below 1e-14 is
        // replaced by a huge negative reactance, about -1.1e6 ohms at 14 MHz, which is nearly an
        // open circuit. The floor on r keeps the divisor nonzero at resonance, where the
        // reactances cancel; 50 ohms then gives 0.02 S.
        case kSeriesTerminator: {
            const double x = c < 1e-14 ? -1e14 : -1.0 / c;
            const Complex y11 = 1.0 / Complex(r > 1e-8 ? r : 1e-8, l * omega + x / omega);
            y.y11r = y11.real();
            y.y11i = y11.imag();
            return y;
        }
        case kCableSection: {
            // Without a line type the matrix stays zero and only the shunts below contribute.
            if (coax_) y = coax_->admittanceMatrixForLength(static_cast<float>(params_.length), frequencyMHz);
            // Crossing one end reverses the coupling and crossing both cancels out. Codes 103 and
            // 3 have hundreds digits 1 and 0, so y12 is negated; 103 and 105 match, so it is kept.
            if (hundredsDigit(params_.end1) != hundredsDigit(params_.end2)) {
                y.y12r = -y.y12r;
                y.y12i = -y.y12i;
            }
            // A shunt lies across its own port, so it adds to that port's diagonal term and leaves
            // y12 alone.
            y.y11r += params_.y1r;
            y.y11i += params_.y1i;
            y.y22r += params_.y2r;
            y.y22i += params_.y2i;
            return y;
        }
        default:
            return y;
    }
}

// Tags and segments are written as passed. The stored segments, including 0 for the centre, are
// not consulted here.
std::string KQNetwork::card(std::int64_t tag1, std::int64_t seg1, std::int64_t tag2, std::int64_t seg2,
                            double frequencyMHz) const {
    // The %ld conversions need a long, which is not the same type as std::int64_t on every
    // platform.
    const long t1 = static_cast<long>(tag1), s1 = static_cast<long>(seg1);
    const long t2 = static_cast<long>(tag2), s2 = static_cast<long>(seg2);
    switch (type_) {
        case kAdmittance:
        case kCableSection:
        case kSeriesTerminator:
        case kParallelTerminator: {
            const AdmittanceMatrix y = networkMatrix(frequencyMHz);
            // The mnemonic and four integers take 20 columns and the six values 60, filling an
            // 80-column card. y21 is not written because it equals y12.
            return cardFormat("NT%3ld%5ld%5ld%5ld%10s%10s%10s%10s%10s%10s", t1, s1, t2, s2,
                              formatCardField(y.y11r).c_str(), formatCardField(y.y11i).c_str(),
                              formatCardField(y.y12r).c_str(), formatCardField(y.y12i).c_str(),
                              formatCardField(y.y22r).c_str(), formatCardField(y.y22i).c_str());
        }
        case kTransmissionLine:
            return cardFormat("TL%3ld%5ld%5ld%5ld%10s%10s%10s%10s%10s%10s", t1, s1, t2, s2,
                              formatCardField(static_cast<float>(tl_.z0)).c_str(),
                              formatCardField(tl_.length).c_str(), formatCardField(tl_.y1r).c_str(),
                              formatCardField(tl_.y1i).c_str(), formatCardField(tl_.y2r).c_str(),
                              formatCardField(tl_.y2i).c_str());
        // An unknown kind yields an empty string, not a card.
        default:
            std::printf("bad network object\n");
            return {};
    }
}

}  // namespace kq
