// Solution of one excitation and the ANTENNA INPUT PARAMETERS table. The plain path
// (voltage sources only) solves the factored structure directly; networks,
// transmission lines and current sources are not available in this version and stop
// with a clear line.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// cur: the right-hand side on entry, the currents on return.
void netwk(array1<complex>& cur);

}  // namespace qir42
