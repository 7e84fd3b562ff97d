// Raw card elements (see raw_cards.hpp).

#include "model/raw_cards.hpp"

#include "model/card_format.hpp"

namespace kq {
namespace {

// Ten columns: the number, or blanks for a field the card leaves empty.
std::string field(const std::array<double, 7>& f, std::size_t i, std::size_t used) {
    // Fields from used onward are left blank, even though the array holds zeros for them.
    return i < used ? formatCardField(f[i]) : std::string(10, ' ');
}

}  // namespace

// A name shorter than two characters is kept as it is; substr only shortens.
void KQCard::setCardType(const std::string& name) { type_ = name.substr(0, 2); }

KQGWCard::KQGWCard(const std::shared_ptr<RuntimeStack>& runtime) : runtime_(runtime) {}

// Name and integers take 2 + 3 + 5 columns and the seven reals ten each, 80 in all. Blank fields
// keep their width, so the columns stay in place.
std::string KQGWCard::geometryCard(std::int64_t i1, std::int64_t i2, std::size_t reals) const {
    return cardFormat("%2s%3ld%5ld%10s%10s%10s%10s%10s%10s%10s", cardType().c_str(), static_cast<long>(i1),
                      static_cast<long>(i2), field(f_, 0, reals).c_str(), field(f_, 1, reals).c_str(),
                      field(f_, 2, reals).c_str(), field(f_, 3, reals).c_str(), field(f_, 4, reals).c_str(),
                      field(f_, 5, reals).c_str(), field(f_, 6, reals).c_str());
}

Cards KQGWCard::geometryCards() { return {geometryCard(i_[0], i_[1], 7)}; }

Cards KQGCCard::geometryCards() {
    // Eight blanks stand where other cards have their integers (3 + 5 columns), so f1 still starts
    // in column 11.
    return {cardFormat("%2s        %10s%10s%10s%10s%10s%10s%10s", cardType().c_str(), field(f_, 0, 3).c_str(),
                       field(f_, 1, 3).c_str(), field(f_, 2, 3).c_str(), field(f_, 3, 3).c_str(),
                       field(f_, 4, 3).c_str(), field(f_, 5, 3).c_str(), field(f_, 6, 3).c_str())};
}

Cards KQGACard::geometryCards() { return {geometryCard(i_[0], i_[1], 4)}; }

Cards KQGRCard::geometryCards() { return {geometryCard(i_[0], i_[1], 0)}; }

// Zeros are passed outright because i_ still holds the defaults 100 and 21, which no GS argument
// replaces.
Cards KQGSCard::geometryCards() { return {geometryCard(0, 0, 1)}; }

// Replaces the inherited 100, which would otherwise appear on SP and SC cards, since their
// built-ins set only i2.
KQSPCard::KQSPCard(const std::shared_ptr<RuntimeStack>& runtime) : KQGWCard(runtime) { i_[0] = 0; }

Cards KQSPCard::geometryCards() { return {geometryCard(i_[0], i_[1], 6)}; }

KQEXCard::KQEXCard(const std::shared_ptr<RuntimeStack>& runtime) : KQGWCard(runtime) { i_[0] = 0; }

std::string KQEXCard::commandCard(std::size_t reals) const {
    // Four integers fill columns 3 to 20, which leaves room for six reals up to column 80; f7 is
    // not written.
    return cardFormat("%2s%3ld%5ld%5ld%5ld%10s%10s%10s%10s%10s%10s", cardType().c_str(),
                      static_cast<long>(i_[0]), static_cast<long>(i_[1]), static_cast<long>(i_[2]),
                      static_cast<long>(i_[3]), field(f_, 0, reals).c_str(), field(f_, 1, reals).c_str(),
                      field(f_, 2, reals).c_str(), field(f_, 3, reals).c_str(), field(f_, 4, reals).c_str(),
                      field(f_, 5, reals).c_str());
}

Cards KQEXCard::excitationCards() {
    // Each of the three card methods answers for one generate value only, so a card is never
    // written as two kinds.
    if (generate_ != kExcitation) return {};
    return {commandCard(6)};
}

Cards KQEXCard::loadCards() {
    if (generate_ != kLoad) return {};
    return {commandCard(3)};
}

Cards KQEXCard::networkCardsForFrequency(double /*frequencyMHz*/) {
    // The frequency plays no part: the same card is returned for each one.
    if (generate_ != kNetwork) return {};
    return {commandCard(6)};
}

}  // namespace kq
