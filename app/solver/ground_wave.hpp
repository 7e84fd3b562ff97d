#pragma once
// Far from the source, the field a current element produces through a lossy ground is
// taken from Norton's ground-wave formulas with the Sommerfeld attenuation function
// instead of from the interpolation grids. The near-ground radiation pattern uses the
// same formulas. Lengths in wavelengths; the ground enters through u = 1/sqrt(epsc).

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

// One propagation path: its complex factor (exp(-j k r) for the image path, 0 to leave
// the direct path out), its length and its height difference (direct) or sum (image).
struct GroundWavePath {
    complex factor;
    real distance;
    real height;
};

struct NortonFields {
    complex erv, ezv;       // radial and vertical field of a vertical element
    complex erh, ezh, eph;  // radial, vertical and azimuthal field of a horizontal element
};

// Sommerfeld attenuation function F(p) = 1 - j sqrt(pi p) exp(-p) erfc(j sqrt(p)): power
// series for |j sqrt(p)| <= 3, asymptotic series beyond.
complex attenuation_function(complex p);

// Norton ground-wave field of a unit element over the ground u (u2 = u^2) along the direct
// and the image path.
NortonFields norton_ground_wave(complex u, complex u2, const GroundWavePath& direct,
                                const GroundWavePath& image);

}  // namespace qir2c::QIR2C_BUILD
