// The load record and its LD and IS cards (see load.hpp).

#include "model/load.hpp"

#include "model/card_format.hpp"
#include "model/wire.hpp"

namespace kq {

// Keeps a load as a kind, three numbers and a segment range, and turns it into a fixed-column card
// once the wire is known. The factories only choose the kind and the slot for each number; card()
// reads the slots back by kind. Segment numbers are resolved when the card is written, so the
// range follows the segment count the wire has then.
KQLoad::KQLoad(std::int64_t type, double real, double imag, double c)
    : type_(type), real_(real), imag_(imag), c_(c) {}

KQLoad::KQLoad(std::int64_t type, double real, double imag, double c, bool perLength, std::int64_t s0,
               std::int64_t s1)
    : type_(type), real_(real), imag_(imag), c_(c), segment0_(s0), segment1_(s1), perLength_(perLength) {}

std::shared_ptr<KQLoad> KQLoad::impedanceLoad(double r, double x) {
    return std::make_shared<KQLoad>(kImpedance, r, x, 0.0);
}

// Sigma sits in the first slot, which conductivity() and the first number field of the card both
// read.
std::shared_ptr<KQLoad> KQLoad::conductivity(double sigma) {
    return std::make_shared<KQLoad>(kConductivity, sigma, 0.0, 0.0);
}

std::shared_ptr<KQLoad> KQLoad::rlc(std::int64_t type, double r, double l, double c) {
    return std::make_shared<KQLoad>(type, r, l, c);
}

std::shared_ptr<KQLoad> KQLoad::rlcAtSegments(std::int64_t type, double r, double l, double c, bool perLength,
                                              std::int64_t s0, std::int64_t s1) {
    return std::make_shared<KQLoad>(type, r, l, c, perLength, s0, s1);
}

// This uses a different kind from conductivity(), so that card() writes the range instead of 0, 0.
std::shared_ptr<KQLoad> KQLoad::conductivityAtSegments(double sigma, std::int64_t s0, std::int64_t s1) {
    return std::make_shared<KQLoad>(kConductivityOverRange, sigma, 0.0, 0.0, true, s0, s1);
}

std::shared_ptr<KQLoad> KQLoad::impedanceAtSegments(double r, double x, std::int64_t s0, std::int64_t s1) {
    return std::make_shared<KQLoad>(kImpedance, r, x, 0.0, true, s0, s1);
}

std::shared_ptr<KQLoad> KQLoad::insulateWithPermittivity(double permittivity, double conductivity,
                                                         double radius) {
    return std::make_shared<KQLoad>(kInsulation, permittivity, conductivity, radius);
}

// The centre is rounded down for an even count: n = 21 gives 11, n = 20 gives 10. Any other start
// below 2 is raised to segment 1.
std::int64_t KQLoad::firstSegment(std::int64_t n) const {
    if (segment0_ == 0) return (n + 1) / 2;
    return segment0_ >= 2 ? segment0_ : 1;
}

std::int64_t KQLoad::lastSegment(std::int64_t n) const {
    // The test is on segment0_, as in firstSegment, so both ends name the same centre segment and
    // segment1_ is ignored in that case.
    if (segment0_ == 0) return (n + 1) / 2;
    // A range that runs past the wire is cut at its last segment: 5 to 40 on 21 segments ends at
    // 21.
    return segment1_ < n ? segment1_ : n;
}

std::string KQLoad::card(const KQWire& w) const {
    // The casts to long match the %ld fields of the format; a varargs call does not convert the
    // arguments itself.
    const long tag = static_cast<long>(w.tag());
    const long n = static_cast<long>(w.segments());
    const long first = static_cast<long>(firstSegment(n));
    const long last = static_cast<long>(lastSegment(n));
    const std::string a = formatLoadField(real_);
    const std::string b = formatLoadField(imag_);
    const std::string c = formatLoadField(c_);
    switch (type_) {
        case kSeriesRLC:
        case kParallelRLC:
            // Unused number fields are passed as empty strings, which %10s pads to ten blanks, so
            // the card keeps its full width.
            return cardFormat("LD%3ld%5ld%5ld%5ld%10s%10s%10s%10s%10s%10s", static_cast<long>(type_), tag,
                              first, last, a.c_str(), b.c_str(), c.c_str(), "", "", "");
        case kSeriesRLCPerMetre:
        case kParallelRLCPerMetre:
            // Zeros in both segment fields make the load apply to the whole tag, so the stored
            // range is not consulted.
            return cardFormat("LD%3ld%5ld%5d%5d%10s%10s%10s%10s%10s%10s", static_cast<long>(type_), tag, 0, 0,
                              a.c_str(), b.c_str(), c.c_str(), "", "", "");
        case kImpedance:
            return cardFormat("LD%3d%5ld%5ld%5ld%10s%10s%10s%10s%10s%10s", 4, tag, first, last, a.c_str(),
                              b.c_str(), "", "", "", "");
        case kConductivityOverRange:
            return cardFormat("LD%3d%5ld%5ld%5ld%10s%10s%10s%10s%10s%10s", 5, tag, first, last, a.c_str(), "",
                              "", "", "", "");
        // Both conductivity kinds are written as LD type 5 and differ only in their segment
        // fields; the stored kind 6 does not appear on the card.
        case kConductivity:
            return cardFormat("LD%3d%5ld%5d%5d%10s%10s%10s%10s%10s%10s", 5, tag, 0, 0, a.c_str(), "", "", "",
                              "", "");
        case kInsulation:
            // The stored range goes out as it is, without the centre rule or the clamping;
            // insulateWithPermittivity leaves it at 0, 0.
            return cardFormat("IS%3d%5ld%5ld%5ld%10s%10s%10s%10s%10s%10s", 0, tag,
                              static_cast<long>(segment0_), static_cast<long>(segment1_), a.c_str(),
                              b.c_str(), c.c_str(), "", "", "");
        // A kind without a case, such as kImpedanceTermination, gives an empty string, so the
        // caller has to expect a load with no card.
        default:
            return {};
    }
}

}  // namespace kq
