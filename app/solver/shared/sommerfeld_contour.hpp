#pragma once
// The integration paths of the Sommerfeld integrals at one point, and the four ground
// field components that the grids tabulate there.
//
// Bessel form (J0, lambda from 0): a short leg below the real axis to (d, -d), d = 1/max(rho, z),
// then pieces parallel to the real axis out to infinity.
// Hankel form (H0(1), lambda from -infinity to +infinity): in from infinity in the upper
// left, above the origin to p1 = j 0.4 k2, below the branch point k2 through p2 and p3, and
// out to infinity in the upper right, either straight, or around the branch cut of k1, or
// below the branch point k1, depending on how far the k1 cut is from the path.

#include <complex>

#include "solver/shared/sommerfeld_integrand.hpp"
#include "solver/shared/sommerfeld_integration.hpp"

namespace qir2c {

// Integral of f over the Bessel-form path for the point (rho, z). tkmag bounds the first leg.
SixValues integrate_bessel_form(const ContourIntegrand& f, double rho, double z, double tkmag);

// Integral of f over the Hankel-form path for the point (rho, z); k1 is the ground's wave number.
SixValues integrate_hankel_form(const ContourIntegrand& f, double rho, double z, std::complex<double> k1);

// The four components tabulated by the ground grids, before their scale factor.
struct GroundPointFields {
    std::complex<double> v_rho;  // horizontal field of a vertical source
    std::complex<double> v_z;    // vertical field of a vertical source
    std::complex<double> h_rho;  // radial field of a horizontal source
    std::complex<double> h_phi;  // azimuthal field of a horizontal source
};

// The components at horizontal distance rho and height sum z (both > 0 or rho > 0),
// integrated in the form contour_form_for(rho, z) chooses, or in the form given.
GroundPointFields grid_point_fields(const SommerfeldConstants& constants, double rho, double z);
GroundPointFields grid_point_fields(const SommerfeldConstants& constants, double rho, double z,
                                    ContourForm form);

}  // namespace qir2c
