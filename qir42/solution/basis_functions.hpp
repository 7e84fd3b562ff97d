// Current basis functions of the wire segments. Each segment owns one basis function
// that lives on the segment and on the segments joined to its two ends; its shape at
// a junction follows the junction charge factors (qsege1, qsege2). Also the segment
// wave numbers (xkset) and the currents from the solved amplitudes (cabc).
#pragma once

#include <vector>

#include "qir42/common/array.hpp"

namespace qir42 {

// What jnfind found at one end: the other segments there, which of their ends lies at
// the junction (-1 first, +1 second) and the flags of the walk.
struct JunctionList {
    std::vector<int> segs, ends;
    bool radius_differs = false;  // mode >= 1: a radius differs by more than 1 %
    bool other_side = false;      // mode 2: a centre across the interface
    bool ground_end = false;      // the end lies on the ground plane
    bool patch_end = false;       // the end joins a surface patch
};

// Walks the ring of connection codes at end `end` (-1 first, +1 second) of segment i.
JunctionList jnfind(int i, int end, int mode);

// Coefficients on segment `is` of the basis function of segment i.
void sbf(int i, int is, complex& a, complex& b, complex& c);

// Basis function of segment i into segj_mod (jco, ax, bx, cx, jsno); icap = 0 leaves
// free ends without the end-cap charge.
void tbf(int i, int icap);

// Every basis function non-zero on segment i, with its coefficients on i, into segj_mod.
void trio(int i);

// Current wave number of every segment, per frequency.
void xkset();

// Currents from the solved amplitudes: aix, bix, cix and the currents in cur.
void cabc(array1<complex>& cur);

}  // namespace qir42
