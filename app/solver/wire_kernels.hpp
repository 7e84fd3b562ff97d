#pragma once
// Electric field of one straight source segment at a nearby point, for the constant, sine
// and cosine parts of its current, split into an axial and a radial component. Two kernels:
// the thin-wire kernel puts the current on the segment axis; the extended kernel spreads it
// over a tube of the wire radius and keeps the first terms of the radius expansion, with end
// terms that depend on how each end is connected. All distances are in wavelengths; the
// routines are pure functions (apart from the step-size warning of the integration), so the
// fill stripes call them concurrently.

#include <cstdio>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

// Axial (ez*) and radial (er*) fields of the sine (s), cosine (c) and constant (k) parts.
struct KernelFields {
    complex ezs, ers, ezc, erc, ezk, erk;
};

struct PointGreen {
    complex gz;   // exp(-j k R) / R
    complex gzp;  // -(1 + j k R) gz / R^2
};
PointGreen point_green(real zz, real rh);

struct ExtendedGreen {
    complex gz, gzp, gr, grp, grk, gzz;
};
// inside = true when the observation point lies within the source tube (roles of the two
// radii exchanged by the caller).
ExtendedGreen extended_green(real zz, real rh, real a, real a2, bool inside);

struct KernelIntegral {
    real cint;  // integral of cos(d)/d (self term: singular part handled analytically)
    real sint;  // integral of sin(d)/d
};
// Adaptive Romberg integral of the constant-part integrand over [lo, hi] in radians of the
// source coordinate; ij == 0 marks the self term. A step-count overflow writes a warning to
// the listing (when one is given) and accepts the last estimate.
KernelIntegral kernel_integral(int ij, real lo, real hi, real rhk, real zpk, std::FILE* listing);

// ij == 0: observation point on the source segment itself. s: source length; zp: axial
// coordinate of the point from the source centre; rho: radial distance including the
// observation wire's radius.
KernelFields thin_wire_kernel(int ij, real s, real zp, real rho, std::FILE* listing);

// end kinds: 2 uses the thin-wire Green's function at that end, 0 or 1 the extended form.
KernelFields extended_thin_wire_kernel(int ij, int end1_kind, int end2_kind, real radius, real s, real zp,
                                       real rho, std::FILE* listing);

}  // namespace qir2c::QIR2C_BUILD
