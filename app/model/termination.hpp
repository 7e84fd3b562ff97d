#pragma once
// Terminations: a load whose far side is a short auxiliary wire of its own, placed far
// above the model (each one 0.5 m higher than the last) so it does not couple to it.
// KQTermination joins the loaded wire to its auxiliary wire by a TL card carrying the
// admittance of a fixed impedance; KQTerminationF joins them by an RLC terminator
// network, whose admittance follows the frequency.
//
// The TL card of a KQTermination belongs to the network pass of the deck (written with
// the wire's networks at every network pass), never to the load pass: a TL card among
// the LD cards would end their card group in the solvers and lose the loads before it.

#include <cstdint>
#include <memory>

#include "model/load.hpp"

namespace kq {

class KQModelSystem;

class KQTermination : public KQLoad {
  public:
    KQTermination(std::int64_t type, double real, double imag, double c,
                  std::shared_ptr<KQWire> terminationWire);

    // A kind-20 termination of R + jX on element, with its auxiliary wire made by system.
    static std::shared_ptr<KQTermination> impedanceTermination(const KQWire& element, double r, double x,
                                                               KQModelSystem& system);

    const std::shared_ptr<KQWire>& terminationWire() const { return terminationWire_; }
    std::int64_t tagOfTerminationWire() const;

    // Not a load card: terminations are written by networkCard.
    std::string card(const KQWire& w) const override;
    // The TL card from the centre of w to the centre of the auxiliary wire.
    std::string networkCard(const KQWire& w) const;

  private:
    std::shared_ptr<KQWire> terminationWire_;
};

// The RLC terminations: making one attaches a terminator network (kind 4 series, 5
// parallel) from the centre of the wire to its auxiliary wire; nothing of it is kept.
class KQTerminationF {
  public:
    static void rlcTermination(const std::shared_ptr<KQWire>& element, std::int64_t type, double r, double l,
                               double c, KQModelSystem& system);

  private:
    KQTerminationF(std::int64_t type, double r, double l, double c, const std::shared_ptr<KQWire>& atWire,
                   const std::shared_ptr<KQWire>& terminationWire, KQModelSystem& system);
};

// The auxiliary wire of a termination of element: 5 mm long, 3 segments, radius 1 mm,
// beside the element's midpoint raised by the system's next far-field displacement.
std::shared_ptr<KQWire> makeTerminationWire(const KQWire& element, KQModelSystem& system);

}  // namespace kq
