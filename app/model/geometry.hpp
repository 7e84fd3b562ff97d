#pragma once
// Coordinates and the two-ended geometry every model element is built on. A Coordinate
// is three doubles in metres; KQGeometry holds two end points and answers the points,
// spans and lengths that the element card writers and the cable builder need. The
// coordinate arithmetic is free functions: it is shared by code that has no geometry.

#include <memory>

#include "language/vector_transform.hpp"

namespace kq {

struct Coordinate {
    double x = 0.0, y = 0.0, z = 0.0;
};

Coordinate addCoord(const Coordinate& a, const Coordinate& b);       // a + b
Coordinate subtractCoord(const Coordinate& a, const Coordinate& b);  // b - a
Coordinate midpointBetweenCoord(const Coordinate& a, const Coordinate& b);
Coordinate scaleCoord(const Coordinate& a, double factor);
Coordinate scaleCoordToLength(const Coordinate& a, double length);  // a scaled by length / |a|
double distanceBetweenCoord(const Coordinate& a, const Coordinate& b);
double magnitudeOfCoord(const Coordinate& a);
double dotProduct(const Coordinate& a, const Coordinate& b);
Coordinate crossProduct(const Coordinate& a, const Coordinate& b);

class KQGeometry {
  public:
    KQGeometry() = default;
    KQGeometry(const Coordinate& end1, const Coordinate& end2) : end1_(end1), end2_(end2) {}
    virtual ~KQGeometry() = default;

    static std::shared_ptr<KQGeometry> geometryWithEnds(const Coordinate& end1, const Coordinate& end2);
    static std::shared_ptr<KQGeometry> geometryFromCoord(const Coordinate& p, const Coordinate& delta);

    // end2 for k = 2, end1 for any other k.
    Coordinate& end(int k) { return k == 2 ? end2_ : end1_; }
    const Coordinate& end1() const { return end1_; }
    const Coordinate& end2() const { return end2_; }
    void setEnd1(const Coordinate& c) { end1_ = c; }
    void setEnd2(const Coordinate& c) { end2_ = c; }
    void setEnd1FromVector(const KQVector& v);
    void setEnd2FromVector(const KQVector& v);

    // (1 - t) end1 + t end2 with t clamped to [0, 1], then d added to every coordinate.
    Coordinate coordAtFraction(double t, double displacement = 0.0) const;
    Coordinate midpointWithDisplacement(double d) const { return coordAtFraction(0.5, d); }
    Coordinate midpoint() const { return coordAtFraction(0.5); }
    Coordinate span() const { return subtractCoord(end1_, end2_); }
    Coordinate spanWithLength(double length) const;
    double length() const { return distanceBetweenCoord(end1_, end2_); }
    std::shared_ptr<KQGeometry> geometryFrom(double t1, double t2) const;
    // Moves each end toward the other by s; a piece 0.02 long is always left.
    void shortenEndsBy(double s);

  private:
    Coordinate end1_;
    Coordinate end2_;
};

}  // namespace kq
