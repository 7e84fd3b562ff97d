#pragma once
// A set of straight radial wires from one start point, spread evenly around the z axis.
// Not a model element: the deck generator writes radial sets after all elements, with
// tags after the model's own, and records each as an auxiliary wire.

#include <cstdint>

#include "model/model_element.hpp"

namespace kq {

class KQRadials {
  public:
    KQRadials(std::int64_t count, double x, double y, double z, double length, double radius)
        : numberOfElements_(count), x_(x), y_(y), z_(z), length_(length), radius_(radius) {}

    // One GW card per radial, tags from lastTag + 1; none for a count below 1 or length 0.
    Cards geometryCards(std::int64_t lastTag) const;
    std::int64_t numberOfElements() const { return numberOfElements_; }

  private:
    std::int64_t numberOfElements_;
    double x_, y_, z_;
    double length_;
    double radius_;
};

}  // namespace kq
