#pragma once
// Basis-function entries of one segment: the segments whose currents contribute to it
// and their constant, sine and cosine coefficients. The connection analysis borrows the
// segment list as its junction work list (-k for end 1 of segment k, +k for end 2) and
// sets `capacity` to 1 + the largest number of segment ends met at one junction, which
// is how many entries any basis function of the structure can need.

#include <vector>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

struct BasisSet {
    int count = 0;
    int capacity = 0;
    std::vector<int> segment;
    std::vector<real> const_coef;
    std::vector<real> sin_coef;
    std::vector<real> cos_coef;

    void release() { *this = BasisSet{}; }
};

}  // namespace qir2c::QIR2C_BUILD
