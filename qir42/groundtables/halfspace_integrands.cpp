// The half-space integrand family of the GN3 ground on a complex contour and on the real
// axis, and the helpers that place the branch-cut paths.
#include "qir42/groundtables/gn3_blocks.hpp"

namespace qir42 {

void sehfuncs(double, complex*) {}
void sehfunca(complex, complex, complex, complex*) {}
void lambdt(double, complex&, complex&) {}
void sehfuncra(int, double, complex*) {}
void sifsolve(void (*)(double, complex*), double, complex z0, complex, complex& z) { z = z0; }
void sifgrad(void (*)(double, complex*), complex, double, complex& grad, int& ifail) {
    grad = 0.0;
    ifail = 1;
}
void mray12(double, double, double, double& e1, double& e2) { e1 = e2 = 0.0; }

}  // namespace qir42
