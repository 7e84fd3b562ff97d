#pragma once
// The move of a GM card applied to one point or direction, as both solvers apply it:
// rotation about x, then y, then z (degrees), then the translation. Elements whose cards
// must not carry a GM (patches: the solvers move every earlier patch with any GM) are
// written with their points already moved, and shaped wires use it to know where their
// ends really lie.

#include "model/geometry.hpp"

namespace kq {

// R p + t with R = Rz Ry Rx of the rotation angles in degrees.
Coordinate moveByGM(const Coordinate& p, const Coordinate& rotationDegrees, const Coordinate& translation);
// R d: a direction turns, it does not shift.
Coordinate turnByGM(const Coordinate& d, const Coordinate& rotationDegrees);

}  // namespace kq
