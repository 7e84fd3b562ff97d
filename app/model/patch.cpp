// Surface patches (see patch.hpp).

#include "model/patch.hpp"

#include <cmath>

#include "language/integer_arithmetic.hpp"
#include "model/card_format.hpp"
#include "model/gm_move.hpp"

namespace kq {
namespace {

// Turns surface patches into SP, SM and SC cards and gives each patch one centre that serves as
// both of its ends. Placing the ends and writing the cards both start from moved points, so the
// two agree. KQPatch gets its points from movedCorners, which treats the arbitrary shape apart
// because its second corner holds angles and an area. KQMultiplePatch holds plain points only and
// moves each one where it is used.
constexpr double kRadiansPerDegree = 0.017453292519943295;

std::string field(double x) { return formatCardField(x); }

std::string surfaceCard(const char* name, std::int64_t i1, std::int64_t i2, const Coordinate& a,
                        const Coordinate& b) {
    // For an arbitrary patch b is not a point: its three fields carry elevation, azimuth and area.
    return cardFormat("%s%3ld%5ld%10s%10s%10s%10s%10s%10s", name, static_cast<long>(i1),
                      static_cast<long>(i2), field(a.x).c_str(), field(a.y).c_str(), field(a.z).c_str(),
                      field(b.x).c_str(), field(b.y).c_str(), field(b.z).c_str());
}

std::string cornerCard(const Coordinate& c) {
    return cardFormat("SC%3d%5d%10s%10s%10s", 0, 0, field(c.x).c_str(), field(c.y).c_str(),
                      field(c.z).c_str());
}

}  // namespace

std::array<Coordinate, 4> KQPatch::movedCorners() const {
    std::array<Coordinate, 4> out = corners_;
    // Any other shape number takes the arbitrary path, here and in placeEnds and geometryCards
    // alike.
    if (shape_ == kRectangular || shape_ == kTriangular || shape_ == kQuadrilateral) {
        for (Coordinate& c : out) c = moved(c);
        return out;
    }
    // Arbitrary patch: the centre moves, the normal turns, the area stays.
    out[0] = moved(corners_[0]);
    const double elevation = corners_[1].x * kRadiansPerDegree;
    const double azimuth = corners_[1].y * kRadiansPerDegree;
    // The angles become a unit vector so that the rotation can act on them. Only rotate_ is
    // passed, because a shift does not change a direction.
    const Coordinate normal = turnByGM({std::cos(elevation) * std::cos(azimuth),
                                        std::cos(elevation) * std::sin(azimuth), std::sin(elevation)},
                                       rotate_);
    // Rounding can leave z just beyond 1, where asin would give NaN.
    const double nz = std::fmax(-1.0, std::fmin(1.0, normal.z));
    out[1].x = std::asin(nz) / kRadiansPerDegree;
    // A vertical normal has no azimuth, so the given one is kept. Elevation 90 and azimuth 30,
    // unturned, leave x and y near 1e-16, and 30 is written again.
    out[1].y = std::fabs(normal.x) + std::fabs(normal.y) > 1e-12
                   ? std::atan2(normal.y, normal.x) / kRadiansPerDegree
                   : corners_[1].y;
    return out;
}

void KQPatch::placeEnds(std::int64_t /*engine*/) {
    const std::array<Coordinate, 4> c = movedCorners();
    Coordinate centre = c[0];
    switch (shape_) {
        case kRectangular:  // corners 1, 2, 3 of a parallelogram: the centre halves 1 to 3
            centre = midpointBetweenCoord(c[0], c[2]);
            break;
        case kTriangular:
            centre = scaleCoord(addCoord(addCoord(c[0], c[1]), c[2]), 1.0 / 3.0);
            break;
        case kQuadrilateral:
            centre = scaleCoord(addCoord(addCoord(c[0], c[1]), addCoord(c[2], c[3])), 0.25);
            break;
        default:
            break;
    }
    setEnd1(centre);
    setEnd2(centre);
}

Cards KQPatch::geometryCards() {
    if (tag_ < 1) return {};
    const std::array<Coordinate, 4> c = movedCorners();
    Cards cards{surfaceCard("SP", 0, shape_, c[0], c[1])};
    if (shape_ == kRectangular || shape_ == kTriangular) {
        cards.push_back(cornerCard(c[2]));
    } else if (shape_ == kQuadrilateral) {
        // A quadrilateral's third and fourth corners share one SC card.
        cards.push_back(cardFormat("SC%3d%5d%10s%10s%10s%10s%10s%10s", 0, 0, field(c[2].x).c_str(),
                                   field(c[2].y).c_str(), field(c[2].z).c_str(), field(c[3].x).c_str(),
                                   field(c[3].y).c_str(), field(c[3].z).c_str()));
    }
    return cards;
}

void KQMultiplePatch::setNX(double nx) { nx_ = saturatingTruncate(nx); }

void KQMultiplePatch::setNY(double ny) { ny_ = saturatingTruncate(ny); }

void KQMultiplePatch::placeEnds(std::int64_t /*engine*/) {
    // Corners 1 and 3 are opposite: (0,0,0) and (2,4,0) give the centre (1,2,0).
    const Coordinate centre = midpointBetweenCoord(moved(corners_[0]), moved(corners_[2]));
    setEnd1(centre);
    setEnd2(centre);
}

Cards KQMultiplePatch::geometryCards() {
    if (tag_ < 1) return {};
    return {surfaceCard("SM", nx_, ny_, moved(corners_[0]), moved(corners_[1])),
            cornerCard(moved(corners_[2]))};
}

}  // namespace kq
