// The radiation-pattern request (RP card, XQ cuts): the far field over a grid of
// directions with gains, polarisation ellipse and field components, the average power
// gain and the normalized gain table, printed as the RADIATION PATTERNS block that the
// results viewer reads at fixed columns; in ground-wave mode over a perfect ground the
// field at a fixed horizontal distance over a grid of heights.
#pragma once

namespace qir42 {

// pin: input power; pnls: power lost in networks; ploss: power lost in the structure.
void rdpat(double pin, double pnls, double ploss);

// One direction's polarisation ellipse from E(theta), E(phi), as the point line prints it.
struct Polarisation {
    double major = 0, minor = 0;  // squared semi-axes (V/m)^2
    double axial_ratio = 0, tilt_deg = 0;
    const char* sense = "      ";
    bool no_field = true;
};
Polarisation polarisation(double eth_mag, double eth_phase_deg, double eph_mag, double eph_phase_deg);

}  // namespace qir42
