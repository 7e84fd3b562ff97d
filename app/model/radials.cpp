// Radial wire sets (see radials.hpp).

#include "model/radials.hpp"

#include <algorithm>
#include <cmath>

#include "model/card_format.hpp"

namespace kq {

// Writes the radials as straight GW cards whose far ends lie on a circle of radius length_, at the
// height of the start point.
Cards KQRadials::geometryCards(std::int64_t lastTag) const {
    Cards cards;
    if (numberOfElements_ < 1) return cards;
    // This step constant (not full-precision 2 pi) fixes the angles the decks carry.
    const double step = 6.283185307 / static_cast<double>(numberOfElements_);
    // Length 5.5 gives 6 segments and length 30 gives 21. The cap is applied before the cast, so a
    // huge length cannot overflow the integer.
    const auto segments = static_cast<std::int64_t>(std::min(std::trunc(length_ + 1), 21.0));
    double theta = 0;
    std::int64_t tag = lastTag;
    for (std::int64_t i = 0; i < numberOfElements_; ++i, theta += step) {
        // Written as a negation so that a NaN length is skipped too; tag advances only for cards
        // written.
        if (!(length_ > 0)) continue;
        cards.push_back(cardFormat("GW%3ld%5ld%10s%10s%10s%10s%10s%10s%10s", static_cast<long>(++tag),
                                   static_cast<long>(segments), formatCardField(x_).c_str(),
                                   formatCardField(y_).c_str(), formatCardField(z_).c_str(),
                                   formatCardField(x_ + length_ * std::cos(theta)).c_str(),
                                   formatCardField(y_ + length_ * std::sin(theta)).c_str(),
                                   formatCardField(z_).c_str(), formatCardField(radius_).c_str()));
    }
    return cards;
}

}  // namespace kq
