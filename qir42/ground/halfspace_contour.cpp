// Shared steps of the half-space evaluators: see halfspace_contour.hpp.
#include "qir42/ground/halfspace_contour.hpp"

#include "qir42/data/gn3_blocks.hpp"
#include "qir42/numerics/contour_quadrature.hpp"

namespace qir42 {

// trial_step is a fraction of the piece, because t runs from 0 to 1 over it whatever its length.
bool contour_piece(complex from, complex to, double trial_step, bool early_exit, complex* f) {
    cntour.cstart = from;
    cntour.cend = to;
    double h = trial_step;
    int idone = 0;
    rom1(sicoord.sinc, sehfuncs, f, h, early_exit ? 1 : 0, idone, 1e-7, 1e-5);
    return idone != 0;
}

// At t = 0 the plain map gives cstart exactly, so cend does not matter. sikrn, sibc and siqs still
// select the integrand.
void integrand_at(complex lambda, complex* f) {
    const int kept_jac = sicoord.sijac;
    const int kept_state = bctrcom.bc_state;
    sicoord.sijac = 0;
    bctrcom.bc_state = 0;
    cntour.cstart = lambda;
    cntour.cend = lambda + 1.0;
    sehfuncs(0.0, f);
    sicoord.sijac = kept_jac;
    bctrcom.bc_state = kept_state;
}

}  // namespace qir42
