// Current at the first end of a segment: see end_current.hpp.
#include "qir42/solution/end_current.hpp"

#include <cmath>

#include "qir42/control/data_modules.hpp"
#include "qir42/control/work_modules.hpp"

namespace qir42 {

void yamit2(int iseg, complex volt, complex& cur1, complex& yin) {
    const complex k = crnt_mod.xks(iseg);
    const double s = 0.5 * model_data.si(iseg);
    // I(-s) = A + B sin(-ks) + C (cos(-ks) - 1).
    cur1 = crnt_mod.aix(iseg) - crnt_mod.bix(iseg) * std::sin(k * s) + crnt_mod.cix(iseg) * (std::cos(k * s) - 1.0);
    yin = cur1 / volt;
}

}  // namespace qir42
