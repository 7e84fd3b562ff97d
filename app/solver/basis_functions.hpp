#pragma once
// Segment basis functions. The basis function of segment i spans segment i and every
// segment that meets it at either end; on each of them it is A + B sin(k(s - sc)) +
// C cos(k(s - sc)), with coefficients chosen so that current and charge satisfy the
// junction conditions (charge shared by a logarithmic factor of each wire's radius, zero
// current at a free end). A wire end on a patch, and a wire end on the ground plane (which
// connects to its own image), is a junction whose only member is the segment itself, so
// current flows through it.
//
//   TRIO(j)     every basis function that is non-zero on segment j, with its coefficients
//               on j (the fill spreads segment j's field over these columns);
//   SBF(i, is)  the coefficients of the basis function of segment i on segment is;
//   TBF(i, cap) the whole basis function of segment i (after the solution: basis
//               amplitudes into segment currents); cap != 0 applies the end-cap factor.
//
// Segment numbers are 1-based. A junction whose connection codes do not close writes the
// routine's connection-error message and stops the run.

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

void TRIO(RunState& state, int j);
void SBF(RunState& state, int i, int is, real& a, real& b, real& c);
void TBF(RunState& state, int i, int cap);

}  // namespace qir2c::QIR2C_BUILD
