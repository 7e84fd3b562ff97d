/*
 * Small value type with componentwise arithmetic and the products built on it; everything is
 * passed and returned by value, so an expression never changes its operands.
 */
#pragma once
// A point or direction in the working precision, for the geometry generators.

#include "solver/math.hpp"
#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

struct Vec3 {
    real x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, real s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(real s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, real s) { return {a.x / s, a.y / s, a.z / s}; }
};

inline real dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: X cross Y gives Z. Swapping the arguments reverses the result, so their order
// matters.
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline real norm(Vec3 a) { return dsqrt(dot(a, a)); }

}  // namespace qir2c::QIR2C_BUILD
