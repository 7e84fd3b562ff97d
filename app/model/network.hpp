#pragma once
// KQNetwork: a two-port joining a segment of one wire to a segment of another (or the
// same) wire, kept by its first port's wire and written as an NT or TL card of every
// network pass. Five kinds: a fixed admittance matrix, a transmission line (written as
// its own TL card), a cable section whose matrix follows from its line type and length,
// and the series and parallel RLC terminators of the termination built-ins.
//
// The three frequency-dependent kinds (cable section and both terminators) mark the
// library of the run that made them, so that the deck repeats its network cards before
// every frequency; the library is handed in, never looked up, so a network can never
// mark another document's run.

#include <cstdint>
#include <memory>
#include <string>

namespace kq {

class KQWire;
class KQSystem;
class KQCoaxType;

// Short-circuit admittance parameters in siemens (y21 = y12).
struct AdmittanceMatrix {
    double y11r = 0, y11i = 0, y12r = 0, y12i = 0, y22r = 0, y22i = 0;
};

struct TransmissionLineRecord {
    double z0 = 0;                              // ohms; negative for a crossed line
    double length = 0;                          // metres; 0 for the lines made without a length
    double y1r = 0, y1i = 0, y2r = 0, y2i = 0;  // shunt admittances at the two ports
};

// The port codes of the cable builder, the section length and the shunt admittances.
struct CoaxCableParams {
    std::int64_t end1 = 0;
    std::int64_t end2 = 0;
    double length = 0;
    double y1r = 0, y1i = 0, y2r = 0, y2i = 0;
};

class KQNetwork {
  public:
    enum Kind : std::int64_t {
        kAdmittance = 1,
        kTransmissionLine = 2,
        kCableSection = 3,
        kSeriesTerminator = 4,
        kParallelTerminator = 5,
    };

    static std::shared_ptr<KQNetwork> networkFrom(const std::shared_ptr<KQWire>& from, std::int64_t s1,
                                                  const std::shared_ptr<KQWire>& to, std::int64_t s2,
                                                  const AdmittanceMatrix& y);
    static std::shared_ptr<KQNetwork> networkFrom(const std::shared_ptr<KQWire>& from,
                                                  const std::shared_ptr<KQWire>& to,
                                                  const AdmittanceMatrix& y);
    static std::shared_ptr<KQNetwork> transmissionLineFrom(const std::shared_ptr<KQWire>& from,
                                                           std::int64_t s1, const std::shared_ptr<KQWire>& to,
                                                           std::int64_t s2, const TransmissionLineRecord& tl);
    // Centre segments; a crossed line keeps -z0.
    static std::shared_ptr<KQNetwork> transmissionLineFrom(const std::shared_ptr<KQWire>& from,
                                                           const std::shared_ptr<KQWire>& to, double z0,
                                                           bool crossed, double length, double y1r,
                                                           double y1i, double y2r, double y2i);
    static std::shared_ptr<KQNetwork> networkFrom(const std::shared_ptr<KQWire>& from, std::int64_t s1,
                                                  const std::shared_ptr<KQWire>& to, std::int64_t s2,
                                                  std::shared_ptr<const KQCoaxType> coax,
                                                  const CoaxCableParams& params, KQSystem& system);
    static std::shared_ptr<KQNetwork> terminatorFrom(const std::shared_ptr<KQWire>& from, std::int64_t s1,
                                                     const std::shared_ptr<KQWire>& to, std::int64_t s2,
                                                     std::int64_t type, double r, double l, double c,
                                                     KQSystem& system);

    std::int64_t networkType() const { return type_; }
    std::shared_ptr<KQWire> port1() const { return from_.lock(); }
    std::shared_ptr<KQWire> port2() const { return to_.lock(); }
    // Segments of the two ports; 0 stands for the port wire's centre segment.
    std::int64_t segment1() const { return fromSegment_; }
    std::int64_t segment2() const { return toSegment_; }
    const TransmissionLineRecord& transmissionLine() const { return tl_; }
    const CoaxCableParams& coaxCableParams() const { return params_; }
    const std::shared_ptr<const KQCoaxType>& coax() const { return coax_; }
    float terminatorR() const { return terminatorR_; }
    float terminatorL() const { return terminatorL_; }
    float terminatorC() const { return terminatorC_; }

    // The admittance matrix of kinds 1, 3, 4 and 5 at f (MHz); zeros for a line.
    AdmittanceMatrix networkMatrix(double frequencyMHz) const;
    // The NT or TL card joining (tag1, seg1) and (tag2, seg2) at f (MHz).
    std::string card(std::int64_t tag1, std::int64_t seg1, std::int64_t tag2, std::int64_t seg2,
                     double frequencyMHz) const;

  private:
    KQNetwork(std::int64_t type, const std::shared_ptr<KQWire>& from, std::int64_t s1,
              const std::shared_ptr<KQWire>& to, std::int64_t s2);

    std::int64_t type_;
    // Weak: the run's element list owns the wires, and a wire owns its networks (a
    // terminator or a line to itself would otherwise keep its own wire alive).
    std::weak_ptr<KQWire> from_;
    std::int64_t fromSegment_;
    std::weak_ptr<KQWire> to_;
    std::int64_t toSegment_;
    AdmittanceMatrix matrix_;
    TransmissionLineRecord tl_;
    std::shared_ptr<const KQCoaxType> coax_;
    CoaxCableParams params_;
    float terminatorR_ = 0, terminatorL_ = 0, terminatorC_ = 0;
};

}  // namespace kq
