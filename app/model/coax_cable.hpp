#pragma once
// KQCoaxCable: one feed line between two wires, built as a cable-section network on the
// first wire and, when asked by its port codes, as radiating wires: the outside of a
// coax shield with a stub at each connected end, or the two conductors of a twin-lead
// with their stubs. Port codes are read digit by digit: units, which end of the wire
// (1 first, 2 last, else the centre); tens, the shield is connected there; hundreds, the
// crossing mark; thousands, set by the end-fed built-ins; ten-thousands, the twin-lead
// conductors are connected there.
//
// Every wire is planned before any is made: a cable whose section would have no length,
// or any of whose wires would have no radius or no length, makes nothing at all, since
// neither solver can take such a wire.

#include <cstdint>
#include <memory>

#include "model/network.hpp"

namespace kq {

class KQModelSystem;
class KQCoaxType;

// A cable's line type as kept in the run's list of coax lines.
class KQCoaxLine {
  public:
    explicit KQCoaxLine(std::shared_ptr<const KQCoaxType> coax) : coax_(std::move(coax)) {}
    const std::shared_ptr<const KQCoaxType>& coax() const { return coax_; }

  private:
    std::shared_ptr<const KQCoaxType> coax_;
};

class KQCoaxCable {
  public:
    // Builds the cable from e1 to e2 (the section length in params is set to the distance
    // between their midpoints); false, with nothing made, when it cannot be built.
    static bool initFrom(const std::shared_ptr<KQWire>& e1, const std::shared_ptr<KQWire>& e2,
                         const std::shared_ptr<const KQCoaxType>& coax, CoaxCableParams params,
                         KQModelSystem& system);
};

}  // namespace kq
