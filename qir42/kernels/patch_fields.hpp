// Fields of a surface patch (the patch in datap): the electric field of its two
// surface-current components for the direct source or its image (unere), the magnetic
// field of both passes together (hintg), and the integrated electric field over the
// four sub-patches around a wire-to-patch junction (pcint).
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

struct datap_block {
    complex e[6];  // x, y, z of the field of a unit current along t1, then along t2
    double area = 0;
    double xs = 0, ys = 0, zs = 0;
    double t1x = 0, t1y = 0, t1z = 0;
    double t2x = 0, t2y = 0, t2z = 0;
    int pass = 1;  // 1 direct, 2 image (unere only)
};
// One per thread, as the segment block: near-field points are shared out over threads.
inline thread_local datap_block datap;

void unere(double xi, double yi, double zi);
void hintg(double xi, double yi, double zi);
// e[9]: the four bilinear t1 functions, the four t2 functions and the junction current.
void pcint(double xi, double yi, double zi, double cabi, double sabi, double salpi, complex e[9]);

}  // namespace qir42
