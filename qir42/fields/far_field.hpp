// Far field of the solved currents in one direction, over free space, a perfect ground
// (images), a finite ground (Fresnel coefficients from surface impedances), a radial-wire
// screen and a second, deeper medium (reflection point per source), with the field of
// sources on the other side of the interface transmitted through it. The factor
// exp(-jkr)/r is left out; the pattern printer applies it when a range is given.
// zysurf, refpt1 and trxcof also serve the incident plane wave, which reflects and
// transmits its field the same way.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// Far field (V/m times distance) in the direction theta, phi (radians).
void ffld(double theta, double phi, complex& eth, complex& eph);

// Radiation vector of the sources with z * side >= 0 (side 0: all) for the propagation
// vector u; k steers the small-segment form of the current integral.
void ffldir(complex k, complex ux, complex uy, complex uz, double side, complex& nx, complex& ny,
            complex& nz);

// Radiation vector reflected source by source, each at its own reflection point.
void fflref(complex k, complex eta, double msinp, double cosp, double rx, double ry, double rz, double side,
            complex& fx, complex& fy, complex& fz);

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
