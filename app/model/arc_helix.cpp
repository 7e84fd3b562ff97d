// Arcs and helices (see arc_helix.hpp).

#include "model/arc_helix.hpp"

#include <cmath>
#include <utility>

#include "language/runtime_stack.hpp"
#include "model/application_context.hpp"
#include "model/card_format.hpp"
#include "model/gm_move.hpp"
#include "model/model_system.hpp"

namespace kq {
namespace {

// Computes the end points of arcs and helices and writes their geometry cards. Ends are worked out
// in the shape's own frame and then rotated and translated, while the GA and GH cards carry the
// unmoved dimensions and are followed by the card from gmCard when there is one. A helix has two
// conventions, one per engine: placeEnds is told the engine, geometryCards asks deckEngine, and
// the two must agree for ends and card to describe the same wire. A tag below 1 yields no cards.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

std::string field(double x) { return formatCardField(x); }

}  // namespace

// Falls back to the in-process engine when the runtime is gone or its system is not a
// KQModelSystem.
std::int64_t KQArc::deckEngine() const {
    const auto runtime = runtime_.lock();
    const auto system = runtime ? std::dynamic_pointer_cast<KQModelSystem>(runtime->system()) : nullptr;
    return system ? system->runEngine() : ApplicationContext::kInProcessEngine;
}

Coordinate KQArc::moved(const Coordinate& p) const { return moveByGM(p, rotate_, translate_); }

// The arc lies in the x-z plane, with angles running from +x toward +z. Radius 2 with angles 0 and
// 90 puts the ends at (2, 0, 0) and (0, 0, 2) before the move. Both engines get the same arc, so
// the argument is unused.
void KQArc::placeEnds(std::int64_t /*engine*/) {
    const double a = startAngle_ * kRadiansPerDegree;
    const double b = endAngle_ * kRadiansPerDegree;
    setEnd1(moved({arcRadius_ * std::cos(a), 0.0, arcRadius_ * std::sin(a)}));
    setEnd2(moved({arcRadius_ * std::cos(b), 0.0, arcRadius_ * std::sin(b)}));
}

Cards KQArc::geometryCards() {
    if (tag_ < 1) return {};
    Cards cards{cardFormat("GA%3ld%5ld%10s%10s%10s%10s", static_cast<long>(tag_),
                           static_cast<long>(segments_), field(arcRadius_).c_str(),
                           field(startAngle_).c_str(), field(endAngle_).c_str(), field(radius_).c_str())};
    if (auto gm = gmCard()) cards.push_back(*gm);
    return cards;
}

Cards KQArc::currentGeometryCards(std::int64_t lastTag) {
    if (tag_ < 1 || !feed_ || feed_->excitationType() != KQExcitation::kCurrent) return {};
    // The auxiliary wire takes the tag after the last one used, 13 after 12, and the element
    // remembers it. The early return above leaves the remembered tag as it was.
    tagForCurrentSource_ = lastTag + 1;
    const auto runtime = runtime_.lock();
    const auto system = runtime ? std::dynamic_pointer_cast<KQModelSystem>(runtime->system()) : nullptr;
    // One height step per auxiliary wire, so two current feeds never share a wire.
    const double height = system ? system->farFieldDisplacement() : 1000.0;
    // The wire is sized from the arc's own wire radius: each coordinate grows by 10 r, giving a
    // length of about 17.3 r over three segments.
    const double r = radius_;
    return {cardFormat("GW%3ld%5d%10s%10s%10s%10s%10s%10s%10s", static_cast<long>(tagForCurrentSource_), 3,
                       field(1000.0).c_str(), field(1000.0).c_str(), field(height).c_str(),
                       field(1000.0 + 10 * r).c_str(), field(1000.0 + 10 * r).c_str(),
                       field(height + 10 * r).c_str(), field(r).c_str())};
}

void KQHelix::placeEnds(std::int64_t engine) {
    Coordinate start, end;
    if (engine == ApplicationContext::kExternalEngine) {
        // Start at (h1, 0, 0); the last point after all turns at the full height, the y
        // coordinate mirrored for a left-handed (negative) turn count.
        const double turns = static_cast<float>(helixLength_ / turnsSpacing_);
        // The angle uses the size of the turn count and the sign is applied to y afterwards.
        // Length 1 with spacing 0.8 is 1.25 turns and ends at about (0, endRadius_, 1); spacing
        // -0.8 ends at (0, -endRadius_, 1).
        const double angle = std::fabs(turns) * kTwoPi;
        start = {startRadius_, 0.0, 0.0};
        end = {endRadius_ * std::cos(angle), endRadius_ * std::sin(angle), helixLength_};
        if (turns < 0) end.y = -end.y;
    } else {
        // Along z from 0 to |length|; a length of 0 or below winds the other way (x and y
        // swapped).
        const double height = std::fabs(helixLength_);
        // Here the sign of the length plays no part in the angle; only the swap below uses it.
        const double angle = kTwoPi * height / turnsSpacing_;
        start = {startRadius_, 0.0, 0.0};
        end = {endRadius_ * std::cos(angle), endRadius_ * std::sin(angle), height};
        // Swapping x and y mirrors the helix, which reverses its winding. A length of -1 with
        // spacing 0.8 starts at (0, startRadius_, 0) and ends at about (endRadius_, 0, 1).
        if (helixLength_ <= 0) {
            std::swap(start.x, start.y);
            std::swap(end.x, end.y);
        }
    }
    setEnd1(moved(start));
    setEnd2(moved(end));
}

Cards KQHelix::geometryCards() {
    if (tag_ < 1) return {};
    Cards cards;
    if (deckEngine() == ApplicationContext::kExternalEngine) {
        // The same rounding to single precision as in placeEnds, so the card's turn count matches
        // the computed end.
        const double turns = static_cast<float>(helixLength_ / turnsSpacing_);
        cards.push_back(cardFormat(
            "GH%3ld%5ld%10s%10s%10s%10s%10s%10s%10d", static_cast<long>(tag_), static_cast<long>(segments_),
            field(turns).c_str(), field(helixLength_).c_str(), field(startRadius_).c_str(),
            field(endRadius_).c_str(), field(radius_).c_str(), field(radius_).c_str(), 1));
    } else {
        // Radii in x and y alike at each end: a circular helix or spiral.
        cards.push_back(cardFormat("GH%3ld%5ld%10s%10s%10s%10s%10s%10s%10s", static_cast<long>(tag_),
                                   static_cast<long>(segments_), field(turnsSpacing_).c_str(),
                                   field(helixLength_).c_str(), field(startRadius_).c_str(),
                                   field(startRadius_).c_str(), field(endRadius_).c_str(),
                                   field(endRadius_).c_str(), field(radius_).c_str()));
    }
    // The move goes after the helix card in either convention, as the dimensions above do not
    // include it.
    if (auto gm = gmCard()) cards.push_back(*gm);
    return cards;
}

}  // namespace kq
