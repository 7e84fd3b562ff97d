// Current at the first end of a segment from its solved coefficients: the input
// current of an EX type 5 source, which drives the segment's basis function with its
// first end free.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// cur1: current at the first end of iseg; yin = cur1 / volt.
void yamit2(int iseg, complex volt, complex& cur1, complex& yin);

}  // namespace qir42
