#pragma once
// Surface patches: KQPatch (one SP card, with an SC card for the rectangular, triangular
// and quadrilateral shapes) and KQMultiplePatch (an SM grid of nx by ny patches with its SC
// card). A GM card would move every patch written before it in either solver, so a moved
// patch is written with its points already moved and no GM, and the deck writes patches
// after every wire. A patch's geometry (both ends) is its centre.

#include <array>
#include <cstdint>
#include <memory>

#include "model/arc_helix.hpp"

namespace kq {

class KQPatch : public KQArc {
  public:
    enum Shape : std::int64_t { kArbitrary = 0, kRectangular = 1, kTriangular = 2, kQuadrilateral = 3 };

    using KQArc::KQArc;

    // Arbitrary: corner 1 is the centre and corner 2 holds elevation and azimuth of the
    // normal (degrees) and the area. Other shapes: the corners in order.
    void setShape(std::int64_t shape) { shape_ = shape; }
    std::int64_t shape() const { return shape_; }
    void setCorner(std::size_t i, const Coordinate& c) { corners_[i] = c; }

    void placeEnds(std::int64_t engine) override;
    Cards geometryCards() override;
    bool isSurfacePatch() const override { return true; }

  private:
    // The card's points, moved.
    std::array<Coordinate, 4> movedCorners() const;

    std::int64_t shape_ = kArbitrary;
    std::array<Coordinate, 4> corners_{};
};

class KQMultiplePatch : public KQArc {
  public:
    using KQArc::KQArc;

    // Counts given as reals are truncated toward zero.
    void setNX(double nx);
    void setNY(double ny);
    std::int64_t nx() const { return nx_; }
    std::int64_t ny() const { return ny_; }
    void setCorner(std::size_t i, const Coordinate& c) { corners_[i] = c; }

    void placeEnds(std::int64_t engine) override;
    Cards geometryCards() override;
    bool isSurfacePatch() const override { return true; }

  private:
    std::int64_t nx_ = 1;
    std::int64_t ny_ = 1;
    std::array<Coordinate, 3> corners_{};
};

}  // namespace kq
