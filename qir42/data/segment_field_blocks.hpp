// The common data block through which a source segment is handed to the segment
// field routines (efld, hsfld) and their nine results handed back. One per thread, so
// that the fill can hand one source to several threads, each taking its own observation
// points.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

struct dataj_block {
    complex kj;                                           // current wave number of the source segment
    complex exk, eyk, ezk, exs, eys, ezs, exc, eyc, ezc;  // results: constant, sine, cosine parts
    complex zload;                                        // load impedance per unit length, 0 without loads
    double s = 0, b = 0;                                  // length and radius
    double xj = 0, yj = 0, zj = 0;                        // centre
    double cabj = 0, sabj = 0, salpj = 0;                 // axis direction cosines
    int end1 = 0, end2 = 0;  // end codes: 0 free, > 80000 point charge, else joined
};
inline thread_local dataj_block dataj;

}  // namespace qir42
