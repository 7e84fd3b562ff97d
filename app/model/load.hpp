#pragma once
// KQLoad: one load that a wire keeps and writes as a card of the load pass: lumped and
// per-metre RLC loads, fixed impedances, wire conductivity and insulation sheaths. A
// record of plain values; the wire it sits on gives the tag and the segment range.
//
// Kinds 0, 1, 4 and 5 load a segment range (0, 0 stands for the centre segment); the
// per-metre kinds and the whole-wire conductivity load every segment; a sheath (kind 7)
// is written as an IS card in its own pass, before every LD card of the deck.

#include <cstdint>
#include <memory>
#include <string>

namespace kq {

class KQWire;

class KQLoad {
  public:
    enum Kind : std::int64_t {
        kSeriesRLC = 0,
        kParallelRLC = 1,
        kSeriesRLCPerMetre = 2,
        kParallelRLCPerMetre = 3,
        kImpedance = 4,
        kConductivityOverRange = 5,
        kConductivity = 6,
        kInsulation = 7,
        kImpedanceTermination = 20,
    };

    // initAsType: segments 0, 0 and no per-length flag.
    KQLoad(std::int64_t type, double real, double imag, double c);
    // initAsSegmentType: with the range and the per-length flag.
    KQLoad(std::int64_t type, double real, double imag, double c, bool perLength, std::int64_t s0,
           std::int64_t s1);
    virtual ~KQLoad() = default;

    static std::shared_ptr<KQLoad> impedanceLoad(double r, double x);
    static std::shared_ptr<KQLoad> conductivity(double sigma);
    static std::shared_ptr<KQLoad> rlc(std::int64_t type, double r, double l, double c);
    static std::shared_ptr<KQLoad> rlcAtSegments(std::int64_t type, double r, double l, double c,
                                                 bool perLength, std::int64_t s0, std::int64_t s1);
    static std::shared_ptr<KQLoad> conductivityAtSegments(double sigma, std::int64_t s0, std::int64_t s1);
    static std::shared_ptr<KQLoad> impedanceAtSegments(double r, double x, std::int64_t s0, std::int64_t s1);
    static std::shared_ptr<KQLoad> insulateWithPermittivity(double permittivity, double conductivity,
                                                            double radius);

    std::int64_t loadType() const { return type_; }
    double real() const { return real_; }
    double imag() const { return imag_; }
    double conductivity() const { return real_; }
    double r() const { return real_; }
    double l() const { return imag_; }
    double c() const { return c_; }
    std::int64_t segment0() const { return segment0_; }
    std::int64_t segment1() const { return segment1_; }
    bool perLength() const { return perLength_; }

    // The card of this load on wire w; empty for a kind that writes none.
    virtual std::string card(const KQWire& w) const;

  private:
    // First and last segment of a range load on a wire of n segments.
    std::int64_t firstSegment(std::int64_t n) const;
    std::int64_t lastSegment(std::int64_t n) const;

    std::int64_t type_;
    double real_;
    double imag_;
    double c_;
    std::int64_t segment0_ = 0;
    std::int64_t segment1_ = 0;
    bool perLength_ = false;
};

}  // namespace kq
