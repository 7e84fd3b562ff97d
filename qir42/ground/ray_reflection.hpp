// A ray at the ground interface: where it reflects (refpt1), the surface admittance and
// impedance it meets there (zysurf, with the radial-wire screen) and the coefficients
// that carry a field through to the other side (trxcof). The far field of the currents
// and the incident plane wave both reflect and transmit their fields this way.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Radiation vector n' of sources on the other side transmitted through the interface.
void trxcof(double msinp, double cosp, complex w, complex kzp, complex k, complex kp, complex npx,
            complex npy, complex npz, complex& tx, complex& ty, complex& tz);

// Surface admittance (horizontal polarisation) and impedance (vertical polarisation)
// at ground point (x, y) for cos(theta) = c; type 1 means a perfect reflector (y, z
// then untouched).
void zysurf(double c, double x, double y, double side, int& type, complex& y_s, complex& z_s);

// Reflection point (xr, yr) and height z0 of the reflecting plane of the ray in
// direction r from the image of the source at (xs, ys, zs).
void refpt1(double rx, double ry, double rz, double xs, double ys, double zs, double& xr, double& yr,
            double& z0);

}  // namespace qir42
