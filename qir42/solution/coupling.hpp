// Maximum coupling between two segments (CP card): the short-circuit admittance
// parameters of the two segments, each driven in turn by 1 V, and the ISOLATION DATA
// row with the maximum coupling and the load and input impedances that reach it.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Tag and position of the first and of the second segment.
void couple(int itag1, int ipos1, int itag2, int ipos2);

// Short-circuit admittances of absolute segments is1, is2.
void yscmat(int is1, int is2, complex& y11, complex& y21, complex& y12, complex& y22);

// The coupling c, the maximum gain and the matched impedances of the admittances.
struct CouplingResult {
    double c = 0, gain = 0;
    bool valid = false;  // 0 <= c <= 1
    complex zload, zin;
};
CouplingResult maximum_coupling(complex y11, complex y21, complex y12, complex y22);

}  // namespace qir42
