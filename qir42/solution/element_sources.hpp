// Two further sources of the right-hand side: the elementary current element (EX
// type 4), whose incident field acts on every segment and patch, and the voltage
// source of EX type 5, modelled as a known current of the source segment's own basis
// function (its first end left free) whose field, load drop and sheath drop move to
// the right-hand side.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Element at (x0, y0, z0), elevation alpha and azimuth beta (radians), moment ds (A m).
void sorhtz(double x0, double y0, double z0, double alpha, double beta, double ds, array1<complex>& rhs);

// EX type 5 voltage volt on segment iseg.
void sorvqd(int iseg, complex volt, array1<complex>& rhs);

// Amplitude of the known current of the EX type 5 source for voltage volt, from the
// basis function of iseg in segj_mod (its own entry last).
complex sorvqd_amplitude(int iseg, complex volt);

}  // namespace qir42
