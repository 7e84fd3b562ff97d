#pragma once
// KQLine: a straight wire that keeps its segment count as given (even counts too).
// KQTaperedWire: a straight wire written as one-segment GW cards of one tag, whose lengths
// grow or shrink linearly from the length at end1 to the length at end2 (both in
// wavelengths at the run's first frequency). The count of cards is known only when the
// deck is written; from then on the wire's segments are those cards, so a feed placed on
// a given segment, or on the centre, lands on the right card.

#include <cstdint>
#include <memory>

#include "model/wire.hpp"

namespace kq {

class KQLine : public KQWire {
  public:
    using KQWire::KQWire;
    // The count as given; the feed at (n + 1) / 2.
    void setSegments(std::int64_t n);
};

class KQTaperedWire : public KQWire {
  public:
    // More cards than this would flood the solver: the wire is refused at deck time.
    static constexpr std::int64_t kMaxCards = 10000;

    explicit KQTaperedWire(const std::shared_ptr<RuntimeStack>& runtime);

    void setTaper1(double t);
    void setTaper2(double t);
    double taper1() const { return taper1_; }
    double taper2() const { return taper2_; }

    // A segment asked for before the count is known is kept and placed at deck time.
    void setFeedSegment(std::int64_t s) override;

    Cards geometryCards() override;
    bool writesJoinsAsCardEnds() const override { return false; }

  private:
    std::string emitGeometry(std::int64_t segments, const Coordinate& a, const Coordinate& b);

    double taper1_ = 0.022;
    double taper2_ = 0.022;
    std::int64_t requestedFeedSegment_ = 0;  // 0: the centre
};

}  // namespace kq
