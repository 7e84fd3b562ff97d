// Far field of the solved currents in one direction, over free space, a perfect ground
// (images), a finite ground (Fresnel coefficients from surface impedances), a radial-wire
// screen and a second, deeper medium (reflection point per source), with the field of
// sources on the other side of the interface transmitted through it. The factor
// exp(-jkr)/r is left out; the pattern printer applies it when a range is given.
// The ray's reflection point and surface coefficients come from ground/ray_reflection.
#pragma once

#include <vector>

#include "qir42/common/array.hpp"
#include "qir42/ground/ray_reflection.hpp"

namespace qir42 {

// The segments and patches as the far field reads them, gathered once from the model
// and the solved currents so that a pattern's many directions share the work that
// depends on neither direction nor thread: read only, so any number of threads may
// take far fields from one set at once.
class FarFieldSources {
  public:
    FarFieldSources();  // from model_data and crnt_mod as they stand

    struct Segment {
        double x, y, z;
        double direction[3];  // cab, sab, salp
        double length, half;
        complex a, b, c, k;   // current coefficients and the current's wave number
        double sin_hk, cos_hk;  // of half * Re(k), for the lossless form
        // Same length, direction and wave number as the segment before it: the same
        // current-shape factors in every direction (the segments of one straight wire).
        bool shape_as_before;
    };
    struct Patch {
        double x, y, z, area;
        complex current[3];
    };
    const std::vector<Segment>& segments() const { return segments_; }
    const std::vector<Patch>& patches() const { return patches_; }

  private:
    std::vector<Segment> segments_;
    std::vector<Patch> patches_;
};

// Far field (V/m times distance) in the direction theta, phi (radians).
void ffld(const FarFieldSources& sources, double theta, double phi, complex& eth, complex& eph);

// Radiation vector of the sources with z * side >= 0 (side 0: all) for the propagation
// vector u; k steers the small-segment form of the current integral.
void ffldir(const FarFieldSources& sources, complex k, complex ux, complex uy, complex uz, double side,
            complex& nx, complex& ny, complex& nz);

// Radiation vector reflected source by source, each at its own reflection point.
void fflref(const FarFieldSources& sources, complex k, complex eta, double msinp, double cosp, double rx,
            double ry, double rz, double side, complex& fx, complex& fy, complex& fz);

}  // namespace qir42
