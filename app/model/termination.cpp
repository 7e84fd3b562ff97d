// Impedance and RLC terminations and their auxiliary wires (see termination.hpp).

#include "model/termination.hpp"

#include <complex>

#include "language/runtime_stack.hpp"
#include "model/auxiliary_wire.hpp"
#include "model/card_format.hpp"
#include "model/model_system.hpp"
#include "model/network.hpp"
#include "model/wire.hpp"

namespace kq {

// The wire is made through newWire(), so it joins the stack's geometry although no program
// variable holds it. It also takes the next tag.
std::shared_ptr<KQWire> makeTerminationWire(const KQWire& element, KQModelSystem& system) {
    const Coordinate m = element.midpoint();
    // Read once and used for both ends. Each termination gets a greater height than the last, so a
    // second call could leave the wire slanted.
    const double d = system.farFieldDisplacement();
    return system.newWire({m.x + 0.005, m.y, m.z + d}, {m.x, m.y, m.z + d}, 0.001, 3);
}

KQTermination::KQTermination(std::int64_t type, double real, double imag, double c,
                             std::shared_ptr<KQWire> terminationWire)
    : KQLoad(type, real, imag, c), terminationWire_(std::move(terminationWire)) {}

std::shared_ptr<KQTermination> KQTermination::impedanceTermination(const KQWire& element, double r, double x,
                                                                   KQModelSystem& system) {
    return std::make_shared<KQTermination>(kImpedanceTermination, r, x, 0.0,
                                           makeTerminationWire(element, system));
}

std::int64_t KQTermination::tagOfTerminationWire() const {
    return terminationWire_ ? terminationWire_->tag() : 0;
}

std::string KQTermination::card(const KQWire&) const { return {}; }

std::string KQTermination::networkCard(const KQWire& w) const {
    // Without an auxiliary wire there is no far end to name, so no card is written.
    if (!terminationWire_) return {};
    // In ohms, while the card takes siemens: 30 + j40 becomes 0.012 - j0.016. The test on the
    // magnitude also keeps a zero impedance out of the division.
    const std::complex<double> z(real(), imag());
    // A (near) short is written as a large finite admittance.
    const std::complex<double> y = std::abs(z) < 0.01 ? std::complex<double>(5e7, 0) : 1.0 / z;
    // The first admittance pair belongs to the end at w, the two zeros to the end at the auxiliary
    // wire. With its 3 segments the auxiliary wire is joined at segment 2. The length 0.002 needs
    // the three decimals of its field.
    return cardFormat("TL%3ld%5ld%5ld%5ld%10.2f%10.3f%10s%10s%10s%10s", static_cast<long>(w.tag()),
                      static_cast<long>((w.segments() + 1) / 2), static_cast<long>(terminationWire_->tag()),
                      static_cast<long>((terminationWire_->segments() + 1) / 2), 50.0, 0.002,
                      formatLoadField(y.real()).c_str(), formatLoadField(y.imag()).c_str(),
                      formatCardField(0.0).c_str(), formatCardField(0.0).c_str());
}

KQTerminationF::KQTerminationF(std::int64_t type, double r, double l, double c,
                               const std::shared_ptr<KQWire>& atWire,
                               const std::shared_ptr<KQWire>& terminationWire, KQModelSystem& system) {
    // The whole effect of the constructor is this network on atWire, from its centre segment to
    // segment 1 of the auxiliary wire. The centre is worked out now, so the segment count must
    // already be set.
    atWire->addNetwork(KQNetwork::terminatorFrom(atWire, (atWire->segments() + 1) / 2, terminationWire, 1,
                                                 type, static_cast<float>(r), static_cast<float>(l),
                                                 static_cast<float>(c), system));
}

void KQTerminationF::rlcTermination(const std::shared_ptr<KQWire>& element, std::int64_t type, double r,
                                    double l, double c, KQModelSystem& system) {
    const std::shared_ptr<KQWire> auxiliary = makeTerminationWire(*element, system);
    // Named only to run the constructor; the network stays with element after this object is gone.
    const KQTerminationF attached(type, r, l, c, element, auxiliary, system);
    // Records the pair of tags with the run. If the stack is gone this is skipped, but the network
    // remains attached.
    if (auto stack = system.runtimeStack()) {
        stack->appendException(std::make_shared<Exception>(
            Exception::exceptionForTermination(auxiliary->tag(), element->tag(), 0)));
    }
}

}  // namespace kq
