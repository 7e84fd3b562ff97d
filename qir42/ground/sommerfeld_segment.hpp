// The Sommerfeld ground's share of the field of a wire segment at an observation point,
// for the constant, sine and cosine-minus-one parts of its current: the five ground-field
// components of a unit current element integrated along the segment (Romberg or a
// three-point Gauss rule), or one lumped evaluation at its centre.
#pragma once

#include "qir42/common/array.hpp"

namespace qir42 {

// The request of the current evaluation (one per thread).
struct incom_block {
    complex wave_number;
    double moment_length = 0;
    double xs = 0, ys = 0, zs = 0;
    double dir_x = 0, dir_y = 0, dir_z = 0;
    double horizontal_length = 0;
    double hx = 0, hy = 0;
    double xo = 0, yo = 0, zo = 0;
    int selector = 0;  // 1 rxfld, else gndef
    int region = 0;    // rxfld's region word
    int request = 0;   // gndef's flag
};
inline thread_local incom_block incom;

// iflag: 1 same side, integrate; 2 same side, lumped; 3 same side, far (three-point rule);
// -1 across the interface, integrate; -2 across, lumped.
void somfld(double xo, double yo, double zo, double xs, double ys, double zs, double cab, double sab,
            double salp, double s, double b, complex ck, double rtol, int iflag, complex ek[3], complex es[3],
            complex ec[3]);
// Nine values at position t along the source segment (see the file comment).
void sflds(double t, complex* e);

template <class Integrand>
void gausi3(double a, double b, int n, Integrand&& f, complex* sum) {
    const double h = b - a, m = (a + b) / 2;
    const double offset = 0.3872982859611511 * h;
    complex left[9], mid[9], right[9];
    f(m - offset, left);
    f(m, mid);
    f(m + offset, right);
    for (int k = 0; k < n; ++k)
        sum[k] = h * (static_cast<double>(0.4444444f) * mid[k] +
                      static_cast<double>(0.2777778f) * (left[k] + right[k]));
}

}  // namespace qir42
