// Thin-wire segment kernel: the axial and radial electric fields, at a point given by
// its axial coordinate zp and axis distance rho in the segment's own frame, of the
// three parts of the segment current (constant, sin(kz'), cos(kz') - 1), each for a
// unit coefficient. The entry chooses a far expansion, closed forms or their
// electrically-small Taylor forms by distance, and adds the end terms the segment's
// end codes ask for: a charge disk at a free end, a point charge at a coded end.
#pragma once

#include "qir42/numerics/special_functions.hpp"

namespace qir42 {

// Fields of the constant (k), sine (s) and cosine-minus-one (c) parts: axial z, radial r.
struct WireFields {
    complex ezk, ezs, ezc, erk, ers, erc;
};

// The entry. zload: load impedance per unit length (0 without load); end codes: 0 free,
// above 80000 point charge, otherwise joined. cap_switch: the voltage-source end-cap
// switch (its value 1 adds the end-cap fields of a loaded segment).
WireFields ekscsz(double rho, double zp, double s, double b, complex zload, complex k, complex eta,
                  complex kj, int end1, int end2, int cap_switch);

// Method choice for kj = k, and its three methods (erk = 0 on return).
WireFields ekscmn(double s, double zp, double rhoa, complex k, complex eta);
WireFields eksclr(double s, double zp, double rhoa, complex k, complex eta);
WireFields ekscex(double s, double zp, double rhoa, complex k, complex eta);
WireFields eksmr(double s, double zp, double rhoa, complex k, complex eta);

// The same fields when the current wave number kj differs from k.
WireFields ekscks(double s, double zp, double rhoa, complex k, complex eta, complex kj);

// Integral over the segment of exp(-jkR)/R.
complex exrint(double rhoa, double zp, double s, complex k);

// Radial fields of the sine and cosine parts near the axis beyond an end, to first
// order in rhoa.
void esmlrh(double s, double zp, double rhoa, complex k, complex eta, complex& ers, complex& erc);

// Adds the point-charge fields of the end at zend = -h or +h.
void ekscpq(double zend, double zp, double rhoa, complex k, complex eta, complex kj, WireFields& f);

// Adds the end-cap fields of the free end at -h (end = -1) or +h (end = +1).
void endcap(int end, double s, double b, double rho, double zp, complex k, complex eta, complex kj,
            WireFields& f);

// Field of a charge disk of radius b at axial distance z and radius rho from its centre.
void efcap(double b, double rho, double z, complex k, complex& er, complex& ez);

// The five integrals over the segment of G, sin(kj z')G, cos(kj z')G, -(z'-zp) sin(kj z')G
// and -(z'-zp) cos(kj z')G.
void efint(double s, double rhoa, double zp, complex k, complex kj, complex results[5]);

}  // namespace qir42
