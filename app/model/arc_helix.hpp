#pragma once
// KQArc: a wire arc in the xz plane about the origin (GA card), and KQHelix: a helix or
// spiral along the z axis from the origin (GH card), each optionally moved by a GM card.
// The GH layout depends on the engine the deck is for. Both keep their real end points
// (after the move) as their geometry, so whatever is attached to an end finds it; their
// current-source wire lies far above the model, one height step per wire.

#include <cstdint>
#include <memory>

#include "model/wire.hpp"

namespace kq {

class KQArc : public KQWire {
  public:
    using KQWire::KQWire;

    void setArcRadius(double r) { arcRadius_ = r; }
    void setStartAngle(double degrees) { startAngle_ = degrees; }
    void setEndAngle(double degrees) { endAngle_ = degrees; }
    double arcRadius() const { return arcRadius_; }
    double startAngle() const { return startAngle_; }
    double endAngle() const { return endAngle_; }

    // Sets end1 and end2 to where the arc starts and ends once moved.
    virtual void placeEnds(std::int64_t engine);

    Cards geometryCards() override;
    Cards currentGeometryCards(std::int64_t lastTag) override;
    bool writesJoinsAsCardEnds() const override { return false; }

  protected:
    // The engine the run's deck is for (latched by the run), the in-process one without a run.
    std::int64_t deckEngine() const;
    Coordinate moved(const Coordinate& p) const;

    double arcRadius_ = 0.0;
    double startAngle_ = 0.0;
    double endAngle_ = 0.0;
};

class KQHelix : public KQArc {
  public:
    using KQArc::KQArc;

    void setTurnsSpacing(double s) { turnsSpacing_ = s; }
    void setHelixLength(double l) { helixLength_ = l; }
    void setStartRadius(double r) { startRadius_ = r; }
    void setEndRadius(double r) { endRadius_ = r; }

    void placeEnds(std::int64_t engine) override;
    Cards geometryCards() override;

  private:
    double turnsSpacing_ = 0.0;
    double helixLength_ = 0.0;
    double startRadius_ = 0.0;
    double endRadius_ = 0.0;
};

}  // namespace kq
