// Quasi-static half-space terms and the maps between the integral, tabulated and
// component forms of the GN3 quantities.
#include "qir42/groundtables/gn3_blocks.hpp"

namespace qir42 {

void sehqstati(double, double, double, complex*) {}
void sehqsrem(double, double, double, complex*) {}
void sehconvitos(double, double, double, int, const complex*, complex*) {}
void sehconvitoc(double, int, const complex*, complex*) {}
void sehconvstoc(double, double, double, int, const complex*, complex*) {}
complex sqrth1(complex z) { return z; }

}  // namespace qir42
