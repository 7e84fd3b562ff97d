// Lines and tapered wires (see tapered_wire.hpp).

#include "model/tapered_wire.hpp"

#include <algorithm>
#include <cmath>

#include "language/runtime_stack.hpp"
#include "model/card_format.hpp"
#include "model/model_system.hpp"

namespace kq {

// Sets both fields itself and does not go through KQWire::setSegments. Integer division puts the
// feed of 5 segments on 3 and that of 4 on 2, the lower of the middle pair. A feed segment chosen
// earlier is overwritten.
void KQLine::setSegments(std::int64_t n) {
    segments_ = n;
    feedSegment_ = (n + 1) / 2;
}

KQTaperedWire::KQTaperedWire(const std::shared_ptr<RuntimeStack>& runtime) : KQWire(runtime) {
    // This count holds only until geometryCards() replaces it with the number of cards.
    KQWire::setSegments(21);
}

// Dropping the sign keeps the mean length in geometryCards() from being negative or cancelling to
// 0 between tapers of opposite sign.
void KQTaperedWire::setTaper1(double t) { taper1_ = std::fabs(t); }

void KQTaperedWire::setTaper2(double t) { taper2_ = std::fabs(t); }

void KQTaperedWire::setFeedSegment(std::int64_t s) {
    // Kept apart because geometryCards() overwrites feedSegment_ once the real count is known.
    requestedFeedSegment_ = s;
    KQWire::setFeedSegment(s);
}

std::string KQTaperedWire::emitGeometry(std::int64_t segments, const Coordinate& a, const Coordinate& b) {
    // Compared in single precision, so a difference lost in rounding to float raises no warning.
    // The card is written either way.
    if (static_cast<float>(radius_) > static_cast<float>(distanceBetweenCoord(a, b))) {
        postErrorMessage(
            "TaperedWire warning: Segment length is less than the wire radius. This could lead to inaccurate "
            "results.");
    }
    return cardFormat("GW%3ld%5ld%10s%10s%10s%10s%10s%10s%10s", static_cast<long>(tag_),
                      static_cast<long>(segments), formatCardField(a.x).c_str(), formatCardField(a.y).c_str(),
                      formatCardField(a.z).c_str(), formatCardField(b.x).c_str(),
                      formatCardField(b.y).c_str(), formatCardField(b.z).c_str(),
                      formatCardField(radius_).c_str());
}

Cards KQTaperedWire::geometryCards() {
    if (tag_ < 1) return {};
    const auto runtime = runtime_.lock();
    const auto system = runtime ? std::dynamic_pointer_cast<KQModelSystem>(runtime->system()) : nullptr;
    const double f = system && !system->frequencyArray().empty() ? system->frequencyArray().front() : 14.08;
    // Wavelength in metres from a frequency in MHz; the fallback of 14.08 gives about 21.29 m.
    const double lambda = 299.792458 / f;
    const double length = this->length();
    const double s1 = taper1_ * lambda;
    const double s2 = taper2_ * lambda;
    const double mean = (taper1_ + taper2_) * 0.5 * lambda;
    // A zero mean or a quotient that is not a number leaves one card: never convert inf.
    const double quotient = mean > 0 ? length / mean + 0.5 : 0.0;
    // Adding 0.5 and truncating rounds to the nearest count. With both tapers 0.022 at 14.08 MHz
    // the mean is about 0.468 m, so 10 m gives 21.85 and 21 cards. The cap keeps the conversion in
    // range yet still exceeds kMaxCards.
    std::int64_t n = std::isfinite(quotient) && quotient >= 1
                         ? static_cast<std::int64_t>(std::fmin(quotient, kMaxCards + 1.0))
                         : 1;
    if (n > kMaxCards) {
        const std::string message = "taperedWire: the tapers would cut wire " + std::to_string(tag_) +
                                    " into more than " + std::to_string(kMaxCards) + " segments";
        if (runtime) {
            runtime->appendError(message);
        } else {
            postErrorMessage(message);
        }
        n = 1;
    }
    Cards cards;
    if (n <= 1) {
        cards.push_back(emitGeometry(1, end1(), end2()));
    } else {
        // Keeps the step but shifts all lengths equally so that they add up to the wire. For s1 =
        // 1, s2 = 3 and length 9, n is 5, step 0.5 and first 0.8: 0.8 + 1.3 + 1.8 + 2.3 + 2.8 = 9.
        const double step = (s2 - s1) / static_cast<double>(n - 1);
        const double first =
            s1 - ((s1 + s2) * 0.5 * static_cast<double>(n) - length) / static_cast<double>(n);
        const Coordinate along = span();
        Coordinate p = end1();
        Coordinate v = scaleCoord(along, first / length);
        const Coordinate dv = scaleCoord(along, step / length);
        for (std::int64_t i = 0; i + 1 < n; ++i) {
            const Coordinate q = addCoord(p, v);
            cards.push_back(emitGeometry(1, p, q));
            p = q;
            v = addCoord(v, dv);
        }
        // Ends on end2() itself, so rounding in the sums cannot leave a gap there.
        cards.push_back(emitGeometry(1, p, end2()));
    }
    // From here on the wire's segments are its cards, numbered from end1 within the tag.
    segments_ = n;
    // A request past the last card is cut to it: 30 of 21 becomes 21. No request gives 11.
    feedSegment_ = requestedFeedSegment_ >= 1 ? std::min(requestedFeedSegment_, n) : (n + 1) / 2;
    return cards;
}

}  // namespace kq
