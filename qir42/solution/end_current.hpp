// Current at the first end of a segment from its solved coefficients: the input
// current of an EX type 5 source, which drives the segment's basis function with its
// first end free.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// cur1: current at the first end of iseg; yin = cur1 / volt.
void yamit2(int iseg, complex volt, complex& cur1, complex& yin);

// The ANTENNA INPUT PARAMETERS rows of the EX type 5 sources (after the other rows of
// netwk; heading_printed: whether netwk printed the table's heading), adding their
// power to the input power of netcx.
void ex5_input_rows(bool heading_printed);

}  // namespace qir42
