// The listing report of rom1 when its step reaches the smallest size.
#include "qir42/numerics/contour_quadrature.hpp"

#include "qir42/common/edit_format.hpp"

namespace qir42::rom1_detail {

void report_step_limit(double t0, double h, int n, const Rom1Values* g) {
    complex z, dz;
    lambda(t0, z, dz);
    write(unit_numbers::listing, "(' ROM1: STEP SIZE LIMITED AT LAMBDA =',1P2E12.5)", z);
    write(unit_numbers::listing, "(1P10E12.5)", t0, h, cntour.cstart, cntour.cend);
    for (int i = 0; i < n; ++i)
        write(unit_numbers::listing, "(1P10E12.5)", g[0][i], g[1][i], g[2][i], g[3][i], g[4][i]);
}

}  // namespace qir42::rom1_detail
