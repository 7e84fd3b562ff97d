#pragma once
// The listing parsers and the geometry plot take the auxiliary-wire records of a run as
// the model library makes them: one record type for both.

#include "model/auxiliary_wire.hpp"

namespace kalvor {

using kq::Exception;

}  // namespace kalvor
