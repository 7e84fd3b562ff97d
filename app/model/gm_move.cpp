// GM moves of points and directions (see gm_move.hpp).

#include "model/gm_move.hpp"

#include <cmath>

namespace kq {

// Turns a direction by three angles in degrees with the product of the axis rotations written out
// as a single matrix; moveByGM turns a point the same way and adds the translation afterwards, so
// the shift itself is not rotated.
Coordinate turnByGM(const Coordinate& d, const Coordinate& r) {
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    const double cx = std::cos(r.x * kRadiansPerDegree), sx = std::sin(r.x * kRadiansPerDegree);
    const double cy = std::cos(r.y * kRadiansPerDegree), sy = std::sin(r.y * kRadiansPerDegree);
    const double cz = std::cos(r.z * kRadiansPerDegree), sz = std::sin(r.z * kRadiansPerDegree);
    // With r = (0, 0, 90) only cz = 0 and sz = 1 matter, and (1, 0, 0) becomes (0, 1, 0).
    return {cy * cz * d.x + (sx * sy * cz - cx * sz) * d.y + (cx * sy * cz + sx * sz) * d.z,
            cy * sz * d.x + (sx * sy * sz + cx * cz) * d.y + (cx * sy * sz - sx * cz) * d.z,
            -sy * d.x + sx * cy * d.y + cx * cy * d.z};
}

Coordinate moveByGM(const Coordinate& p, const Coordinate& rotationDegrees, const Coordinate& translation) {
    return addCoord(turnByGM(p, rotationDegrees), translation);
}

}  // namespace kq
