// Least-squares fits of the GN2 ground field beyond the interpolation grids: for each of
// three regions of (rho, zup, depth) and each of the five components, a combination of
// 24 real and up to 8 complex basis functions that share the saddle-point phase. The
// sample values come from the Sommerfeld integrals; the fit is solved by complex QR.
#pragma once

#include "qir42/ground/current_element_fields.hpp"

namespace qir42 {

void somlsq(complex epsc, double elgnd);
void rzzfit(int ir, int ifunc);
// Basis values at (rho, zz >= 0, zp <= 0) into fparm; rq and the phase out.
void fnfit(double rho, double zz, double zp, double& rq, complex& phase);
// Region ireg of the fit at (rho, zup, zlo <= 0): the field values (components / R).
GroundField fitx(double rho, double zup, double zlo, int ireg);
// Residual measures of one solve of n rows; stops when info is not 0.
void rmsrs(int n, const complex* y, const complex* r, double& rms1, double& rms2, int info, int icomp);

}  // namespace qir42
