// Coordinate arithmetic and two-ended geometry (see geometry.hpp).

#include "model/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace kq {

// Free functions do the vector arithmetic on plain coordinates, and KQGeometry derives its points,
// spans and shortened ends from them. A difference runs from the first argument to the second, so
// a span points from end1 to end2, and a length is the root of a vector's dot product with itself.
Coordinate addCoord(const Coordinate& a, const Coordinate& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Coordinate subtractCoord(const Coordinate& a, const Coordinate& b) {
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

Coordinate midpointBetweenCoord(const Coordinate& a, const Coordinate& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

Coordinate scaleCoord(const Coordinate& a, double s) { return {s * a.x, s * a.y, s * a.z}; }

// The vector must not be zero, because the factor divides by its magnitude.
Coordinate scaleCoordToLength(const Coordinate& a, double length) {
    return scaleCoord(a, length / magnitudeOfCoord(a));
}

double distanceBetweenCoord(const Coordinate& a, const Coordinate& b) {
    return magnitudeOfCoord(subtractCoord(a, b));
}

double magnitudeOfCoord(const Coordinate& a) { return std::sqrt(dotProduct(a, a)); }

double dotProduct(const Coordinate& a, const Coordinate& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Coordinate crossProduct(const Coordinate& a, const Coordinate& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

std::shared_ptr<KQGeometry> KQGeometry::geometryWithEnds(const Coordinate& end1, const Coordinate& end2) {
    return std::make_shared<KQGeometry>(end1, end2);
}

std::shared_ptr<KQGeometry> KQGeometry::geometryFromCoord(const Coordinate& p, const Coordinate& delta) {
    return std::make_shared<KQGeometry>(p, addCoord(p, delta));
}

void KQGeometry::setEnd1FromVector(const KQVector& v) { end1_ = {v.x(), v.y(), v.z()}; }

void KQGeometry::setEnd2FromVector(const KQVector& v) { end2_ = {v.x(), v.y(), v.z()}; }

Coordinate KQGeometry::coordAtFraction(double t, double d) const {
    t = std::clamp(t, 0.0, 1.0);
    return {(1 - t) * end1_.x + t * end2_.x + d, (1 - t) * end1_.y + t * end2_.y + d,
            (1 - t) * end1_.z + t * end2_.z + d};
}

// The added 1e-12 keeps the divisor above zero, so two coincident ends give a zero span instead of
// NaN.
Coordinate KQGeometry::spanWithLength(double length) const {
    return scaleCoord(span(), length / (this->length() + 1e-12));
}

std::shared_ptr<KQGeometry> KQGeometry::geometryFrom(double t1, double t2) const {
    return std::make_shared<KQGeometry>(coordAtFraction(t1), coordAtFraction(t2));
}

void KQGeometry::shortenEndsBy(double s) {
    const double l = length();
    // With s = 0.05, a length of 1 moves each end by 0.05, while a length of 0.1 is under the 0.12
    // limit and moves each by 0.04, leaving 0.02. Below 0.02 the move is negative and the ends
    // spread apart to that same length.
    const double move = l < 2 * s + 0.02 ? l / 2 - 0.01 : s;
    if (l <= 0) return;  // no direction to move along
    const Coordinate step = scaleCoord(span(), move / l);
    end1_ = addCoord(end1_, step);
    // The first argument is taken from the second, so this is end2 - step.
    end2_ = subtractCoord(step, end2_);
}

}  // namespace kq
