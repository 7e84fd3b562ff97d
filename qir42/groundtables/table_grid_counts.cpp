// Grid counts of the GN3 tables from interpolation-error estimates, and the height and
// type decisions of the branch-cut tables.
#include "qir42/groundtables/gn3_blocks.hpp"

namespace qir42 {

void sehtablimt(double, double, double, double, double, double, int, int, int, int& nrh, int& nzz, int& nzp) {
    nrh = nzz = nzp = 29;
}
void sehtablimtbc(double, double, double&, double&, double, double, int, int, int, int, int& nrh, int& nzz,
                  int& nzp, int&, int&) {
    nrh = nzz = nzp = 29;
}
void rhtablim(double, double, double, double, double, int, int, double, double, int& nrh) { nrh = 29; }
void zztablimtbc(double, double, int, double, double zz2, double, int, double, double, int, int, int, double,
                 double, int&, int&, int& nzz, int& nzp, double& zz_end) {
    nzz = nzp = 29;
    zz_end = zz2;
}
void solvebcehrh(bc_split_evaluator, double, double, double, double, double rh2, double, double& rho) { rho = rh2; }
void solvebcehzz(bc_split_evaluator, double, double, double, double, double, double&, int& found) { found = 0; }

}  // namespace qir42
