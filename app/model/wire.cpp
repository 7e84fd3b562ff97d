// The straight wire element and its cards (see wire.hpp).

#include "model/wire.hpp"

#include <cmath>

#include "language/runtime_stack.hpp"
#include "model/application_context.hpp"
#include "model/auxiliary_wire.hpp"
#include "model/card_format.hpp"
#include "model/model_system.hpp"

namespace kq {
namespace {

// A GW card with its nine fields: tag, segments, both ends and the radius.
std::string gwCard(std::int64_t tag, std::int64_t segments, const Coordinate& a, const Coordinate& b,
                   double radius) {
    // The casts to long match the %ld conversions on platforms where std::int64_t is another type.
    // The strings behind the c_str() pointers are temporaries that live until cardFormat returns.
    return cardFormat("GW%3ld%5ld%10s%10s%10s%10s%10s%10s%10s", static_cast<long>(tag),
                      static_cast<long>(segments), formatCardField(a.x).c_str(), formatCardField(a.y).c_str(),
                      formatCardField(a.z).c_str(), formatCardField(b.x).c_str(),
                      formatCardField(b.y).c_str(), formatCardField(b.z).c_str(),
                      formatCardField(radius).c_str());
}

}  // namespace

// Starts as a horizontal wire 10 long along y at height 12. Only a weak reference to the runtime
// is kept, so the caller must hold it for as long as records and messages should reach it.
KQWire::KQWire(const std::shared_ptr<RuntimeStack>& runtime) : runtime_(runtime) {
    setEnd1({0, -5, 12});
    setEnd2({0, 5, 12});
}

// Setting the lowest bit makes the count odd, so that one segment lies exactly at the centre: 10
// becomes 11 and the feed goes to (11 + 1) / 2 = 6. Any feed segment chosen earlier is lost, so
// call this before setExcitation or setFeedSegment.
void KQWire::setSegments(std::int64_t n) {
    segments_ = n | 1;
    feedSegment_ = (segments_ + 1) / 2;
}

std::optional<std::string> KQWire::gmCard() const {
    const double moved = std::fabs(rotate_.x) + std::fabs(rotate_.y) + std::fabs(rotate_.z) +
                         std::fabs(translate_.x) + std::fabs(translate_.y) + std::fabs(translate_.z);
    // Rotations and shifts are summed as absolute values, so that opposite signs cannot cancel and
    // hide a real move. A total below 1e-7 writes no GM card.
    if (moved < 1e-7) return std::nullopt;
    return cardFormat("GM%3d%5d%10s%10s%10s%10s%10s%10s%10s", 0, 0, formatCardField(rotate_.x).c_str(),
                      formatCardField(rotate_.y).c_str(), formatCardField(rotate_.z).c_str(),
                      formatCardField(translate_.x).c_str(), formatCardField(translate_.y).c_str(),
                      formatCardField(translate_.z).c_str(),
                      formatCardField(static_cast<double>(tag_)).c_str());
}

// The last feed set wins; an earlier one is reported and then overwritten. With s = 0 the feed
// segment stays where setSegments or an earlier call put it.
void KQWire::setExcitation(const KQExcitation& e, std::int64_t s) {
    if (feed_) {
        postErrorMessage(
            "Two feeds (voltage or current feed) are placed on the same wire. Please remove one of them. "
            "Only "
            "one of the feedpoints is used to run the model.");
    }
    feed_ = e;
    if (s != 0) setFeedSegment(s);
}

// The runtime is held weakly, so a message posted after the run has gone goes to the shared
// application context instead.
void KQWire::postErrorMessage(const std::string& message) const {
    if (auto runtime = runtime_.lock()) {
        runtime->postErrorMessage(message);  // the run's own document
    } else {
        ApplicationContext::sharedInstance().postErrorMessage(message);
    }
}

void KQWire::addLoad(std::shared_ptr<KQLoad> load) { loads_.push_back(std::move(load)); }

// A termination is also stored as a load, so cardsOfLoads and networkCardsForFrequency both visit
// it. The record takes tag_ as it stands now, so the wire needs its tag before this call.
void KQWire::addTermination(std::shared_ptr<KQTermination> termination) {
    if (!termination) return;
    const std::int64_t auxiliaryTag = termination->tagOfTerminationWire();
    addLoad(termination);
    if (auto runtime = runtime_.lock()) {
        runtime->appendException(std::make_shared<Exception>(Exception::exceptionForTermination(auxiliaryTag, tag_, 0)));
    }
}

void KQWire::addNetwork(std::shared_ptr<KQNetwork> network) { networks_.push_back(std::move(network)); }

std::shared_ptr<KQNetwork> KQWire::networkAtIndex(std::size_t i) const {
    return i < networks_.size() ? networks_[i] : nullptr;
}

// A wire without a tag reports 1000000 instead of a real length, and the test on segments_ also
// keeps the division from meeting zero.
double KQWire::segmentLength() const {
    if (tag_ <= 0 || segments_ <= 0) return 1000000.0;
    return length() / static_cast<double>(segments_);
}

Coordinate KQWire::coordAtSegment(std::int64_t k) const {
    // Out-of-range k is pulled to the nearest end: with 21 segments, -3 gives 0 (end1) and 30
    // gives 21, the fraction 1.
    const std::int64_t clamped = k < 0 ? 0 : (k < segments_ ? k : segments_);
    return coordAtFraction(static_cast<double>(clamped) / static_cast<double>(segments_));
}

void KQWire::joinAtSegmentEnd(std::int64_t k) {
    // The two wire ends are refused because they are card ends already, and a join at 0 would make
    // a stretch of no segments. The set drops duplicates and keeps the ascending order that
    // straightWireCards depends on.
    if (k > 0 && k < segments_) joinedSegmentEnds_.insert(k);
}

Cards KQWire::straightWireCards() const {
    Cards cards;
    std::int64_t from = 0;
    Coordinate start = end1();
    // Each stretch starts at the very point where the last one ended, so both cards print the same
    // text for it. With 21 segments and joins at 7 and 15, the cards get 7, 8 and 6 segments,
    // which add up to the full count.
    for (const std::int64_t k : joinedSegmentEnds_) {
        if (k >= segments_) break;  // the count may have changed since the join
        const Coordinate point = coordAtSegment(k);
        cards.push_back(gwCard(tag_, k - from, start, point, radius_));
        from = k;
        start = point;
    }
    // The last stretch has at least one segment, since the loop stops before k reaches segments_.
    // It ends at end2() itself, not at a computed point; without joins this is the single card for
    // the whole wire.
    cards.push_back(gwCard(tag_, segments_ - from, start, end2(), radius_));
    return cards;
}

Cards KQWire::geometryCards() {
    if (tag_ < 1) return {};
    Cards cards = straightWireCards();
    // GM acts on structure already defined, so it has to come after the GW cards.
    if (auto gm = gmCard()) cards.push_back(*gm);
    return cards;
}

Cards KQWire::currentGeometryCards(std::int64_t lastTag) {
    if (tag_ < 1 || !feed_ || feed_->excitationType() != KQExcitation::kCurrent) return {};
    // The tag is kept for the NT and EX cards, which name the auxiliary wire by it. This method
    // must therefore run before networkCardsForCurrentExcitation and excitationCards.
    tagForCurrentSource_ = lastTag + 1;
    // Ten radii along every axis the wire extends over, with the wire's own direction.
    const Coordinate extent = scaleCoord(span(), 0.01);
    // Above 1e-5, delta gives only the sign: with a working radius of 0.01, a span of -2 along an
    // axis gives delta -0.02 and a half of -0.1. Smaller deltas pass through unchanged, so an axis
    // the wire doesn't extend along stays at zero.
    auto half = [this](double delta) {
        return std::fabs(delta) > 1e-5 ? std::copysign(10 * radius_, delta) : delta;
    };
    const Coordinate d{half(extent.x), half(extent.y), half(extent.z)};
    const auto runtime = runtime_.lock();
    // The cast gives null when the system is missing or of another type, and the height is then
    // 1000.
    const auto system = runtime ? std::dynamic_pointer_cast<KQModelSystem>(runtime->system()) : nullptr;
    const double height = system ? system->farFieldDisplacement() : 1000.0;
    Coordinate centre = midpoint();
    centre.z += height;
    return {gwCard(tagForCurrentSource_, 3, subtractCoord(d, centre), addCoord(centre, d), radius_)};
}

// Ties the auxiliary wire's tag to this wire's tag and feed segment. Nothing is recorded once the
// runtime has gone.
void KQWire::recordCurrentSource() const {
    if (auto runtime = runtime_.lock()) {
        runtime->appendException(
            std::make_shared<Exception>(Exception::exceptionForCurrentSource(tagForCurrentSource_, tag_, feedSegment_)));
    }
}

Cards KQWire::networkCardsForCurrentExcitation() {
    if (tag_ < 1 || !feed_ || feed_->excitationType() != KQExcitation::kCurrent) return {};
    recordCurrentSource();
    // The six values are the real and imaginary parts of Y11, Y12 and Y22, and only the imaginary
    // part of Y12 is set. Port one is segment 2, the middle of the three-segment auxiliary wire.
    return {cardFormat("NT%3ld%5d%5ld%5ld %9f %9f %9f %9f %9f %9f", static_cast<long>(tagForCurrentSource_),
                       2, static_cast<long>(tag_), static_cast<long>(feedSegment_), 0.0, 0.0, 0.0, 1.0, 0.0,
                       0.0)};
}

Cards KQWire::excitationCards() {
    if (tag_ < 1 || !feed_) return {};
    const KQExcitation& e = *feed_;
    switch (e.excitationType()) {
        case KQExcitation::kVoltage:
            // The unused fields are passed as empty strings, which %10s pads to ten blanks so that
            // the columns keep their places.
            return {cardFormat("EX%3d%5ld%5ld%5d%10s%10s%10s%10s%10s%10s", 0, static_cast<long>(tag_),
                               static_cast<long>(feedSegment_), 1, formatCardField(e.real()).c_str(),
                               formatCardField(e.imag()).c_str(), "", "", "", "")};
        // The card's type number is the enumerator's distance from kLinearPlaneWave plus one, so
        // linear gives 1 and reordering the enumerators would change the cards. The wave isn't
        // tied to this wire's tag or feed segment.
        case KQExcitation::kLinearPlaneWave:
        case KQExcitation::kRightHandPlaneWave:
        case KQExcitation::kLeftHandPlaneWave: {
            // One incidence direction (1 theta by 1 phi). Elliptic waves carry their axial
            // ratio, 1 for circular; the step fields before it are written as zeros so a
            // solver that counts fields by occurrence still finds the ratio sixth.
            const long kind = static_cast<long>(e.excitationType() - KQExcitation::kLinearPlaneWave + 1);
            const bool circular = e.excitationType() != KQExcitation::kLinearPlaneWave;
            const std::string zero = circular ? formatCardField(0.0) : std::string();
            const std::string ratio = circular ? formatCardField(1.0) : std::string();
            return {cardFormat("EX%3ld%5ld%5ld%5d%10s%10s%10s%10s%10s%10s", kind, 1L, 1L, 0,
                               formatCardField(e.theta()).c_str(), formatCardField(e.phi()).c_str(),
                               formatCardField(e.eta()).c_str(), zero.c_str(), zero.c_str(), ratio.c_str())};
        }
        case KQExcitation::kCurrent:
            // The source sits on segment 2 of the auxiliary wire, not on this one. A requested
            // current of 2 + 3j gives j(2 + 3j) = -3 + 2j, hence the negated imaginary part first
            // and the real part second.
            recordCurrentSource();
            // The source voltage is j times the requested current.
            return {cardFormat(
                "EX%3d%5ld%5d%5d%10s%10s%10s%10s%10s%10s", 0, static_cast<long>(tagForCurrentSource_), 2, 1,
                formatCardField(-e.imag()).c_str(), formatCardField(e.real()).c_str(), "", "", "", "")};
        default:
            return {};
    }
}

Cards KQWire::cardsOfLoads(bool insulation) const {
    Cards cards;
    if (tag_ < 1) return cards;
    for (const auto& load : loads_) {
        // Keeps insulation loads when the flag is true and all other loads when it is false, so
        // loadCards and loadCardsForInsulatedWire never write the same load twice.
        if (!load || (load->loadType() == KQLoad::kInsulation) != insulation) continue;
        std::string card = load->card(*this);
        if (!card.empty()) cards.push_back(std::move(card));
    }
    return cards;
}

Cards KQWire::loadCards() { return cardsOfLoads(false); }

Cards KQWire::loadCardsForInsulatedWire() { return cardsOfLoads(true); }

Cards KQWire::networkCardsForFrequency(double frequencyMHz) {
    Cards cards;
    for (const auto& network : networks_) {
        if (!network) continue;
        const auto a = network->port1();
        const auto b = network->port2();
        // Both ports need a tag, since the card names them by it; this wire's own tag isn't needed
        // until the terminations below.
        if (!a || !b || a->tag() < 1 || b->tag() < 1) continue;
        // Segment 0 stands for the centre, worked out from the port's present count: 21 segments
        // give 11.
        const std::int64_t s1 = network->segment1() != 0 ? network->segment1() : (a->segments() + 1) / 2;
        const std::int64_t s2 = network->segment2() != 0 ? network->segment2() : (b->segments() + 1) / 2;
        std::string card = network->card(a->tag(), s1, b->tag(), s2, frequencyMHz);
        if (!card.empty()) cards.push_back(std::move(card));
    }
    // Impedance terminations are TL cards: they join the network group, after the networks.
    if (tag_ < 1) return cards;
    // Terminations share the list with ordinary loads, so the cast picks them out; it also gives
    // null for an empty entry.
    for (const auto& load : loads_) {
        const auto* termination = dynamic_cast<const KQTermination*>(load.get());
        if (termination == nullptr) continue;
        std::string card = termination->networkCard(*this);
        if (!card.empty()) cards.push_back(std::move(card));
    }
    return cards;
}

std::shared_ptr<KQGeometry> KQWire::vectorTo(const KQGeometry* a, const KQGeometry* b) {
    const Coordinate from = a ? a->midpoint() : Coordinate{};
    const Coordinate to = b ? b->midpoint() : Coordinate{};
    return KQGeometry::geometryWithEnds(from, to);
}

}  // namespace kq
