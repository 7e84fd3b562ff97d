#pragma once
// What a wire keeps besides its geometry: loads, terminations and two-port networks.
// Each record writes its own card for the wire it sits on; the records are made by their
// built-ins.

#include "model/load.hpp"
#include "model/network.hpp"
#include "model/termination.hpp"
