// Reflection coefficients of a finite ground for the image of a source: the Fresnel
// coefficients RV and RH for the angle of the ray through the specular point, with
// the radial-wire screen folded into the impedance ratio where asked, and the
// horizontal unit vector perpendicular to the plane of incidence.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

struct Reflection {
    complex rv, rh;
    double ux = 0, uy = 0;  // zero when source and point are on one vertical
    double cos_theta = 1;
};

// Observation point (xi, yi, zi), source point (xj, yj, zj) (the real source, above
// its image); zrat the ratio of the source medium's wave number to the other's, eta
// the source medium's impedance; screen: apply the radial-wire screen of gnd.
Reflection reflection_coefficients(double xi, double yi, double zi, double xj, double yj, double zj,
                                   complex zrat, complex eta, bool screen);

}  // namespace qir42
