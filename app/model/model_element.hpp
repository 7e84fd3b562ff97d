#pragma once
// The card interface of every model element. The language holds elements opaquely (its
// KQElement); the library's elements are also geometries with a tag, and answer the card
// operations the deck generator asks in its fixed order. The base answers every
// operation with no cards, so a subclass overrides only what it writes.

#include <cstdint>
#include <string>
#include <vector>

#include "language/library_services.hpp"
#include "model/geometry.hpp"

namespace kq {

using Cards = std::vector<std::string>;

class KQModelElement : public KQElement, public KQGeometry {
  public:
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t t) { tag_ = t; }

    // Asked once per deck, first pass over the elements.
    virtual Cards geometryCards() { return {}; }
    // Asked once per frequency; every card is one excitation.
    virtual Cards excitationCards() { return {}; }
    // Asked in every network pass, after the element's frequency network cards.
    virtual Cards networkCardsForCurrentExcitation() { return {}; }
    // Asked once per deck, second load pass.
    virtual Cards loadCards() { return {}; }
    virtual double segmentLength() const { return 1000000.0; }
    // Asked once per deck, first load pass (insulation cards).
    virtual Cards loadCardsForInsulatedWire();
    // Asked in every network pass.
    virtual Cards networkCardsForFrequency(double /*frequencyMHz*/) { return {}; }
    // Asked once per deck, second pass over the elements, with the last tag used so far;
    // each card returned takes the next tag.
    virtual Cards currentGeometryCards(std::int64_t /*lastTag*/) { return {}; }
    // Surface patches are written after every other element of the first geometry pass.
    virtual bool isSurfacePatch() const { return false; }

  protected:
    std::int64_t tag_ = 0;
};

}  // namespace kq
