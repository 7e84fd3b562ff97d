#pragma once
// What a wire needs of the loads, terminations and two-port networks it keeps: each
// record writes its own card for the wire it sits on. The records themselves (impedance
// loads, insulation, terminations, networks, transmission lines, cables) are made by
// their built-ins.

#include <cstdint>
#include <memory>
#include <string>

namespace kq {

class KQWire;

class KQLoad {
  public:
    static constexpr std::int64_t kInsulation = 7;  // written as IS cards, in their own pass

    virtual ~KQLoad() = default;
    virtual std::int64_t loadType() const = 0;
    // The card of this load on wire w.
    virtual std::string card(const KQWire& w) const = 0;
};

// A termination: a load whose far side is an auxiliary wire of its own.
class KQTermination : public KQLoad {
  public:
    virtual std::int64_t terminationWireTag() const = 0;
};

class KQNetwork {
  public:
    virtual ~KQNetwork() = default;
    virtual std::shared_ptr<KQWire> port1() const = 0;
    virtual std::shared_ptr<KQWire> port2() const = 0;
    // Segments of the two ports; 0 stands for the port wire's centre segment.
    virtual std::int64_t segment1() const = 0;
    virtual std::int64_t segment2() const = 0;
    // The card joining (tag1, seg1) and (tag2, seg2) at frequency f (MHz).
    virtual std::string card(std::int64_t tag1, std::int64_t seg1, std::int64_t tag2, std::int64_t seg2,
                             double frequencyMHz) const = 0;
};

}  // namespace kq
