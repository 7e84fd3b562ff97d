// The two listing messages of the Romberg quadrature.
#include "qir42/numerics/rombg.hpp"

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"

namespace qir42::rombg_detail {

// Writes the trouble reports of rombg to the listing. At the smallest step it prints five samples
// per component and returns, so integration continues; reversed limits end the run.
void report_step_limit(double z, int n, const RombgValues* g) {
    write(unit_numbers::listing, "(' ROMBG: STEP SIZE LIMITED AT Z =',1PE12.5)", z);
    for (int i = 0; i < n; ++i)
        write(unit_numbers::listing, "(1P10E12.5)", g[0][i], g[1][i], g[2][i], g[3][i], g[4][i]);
}

void report_reversed_limits() {
    write_line(unit_numbers::listing, " ROMBG: ERROR - B LESS THAN A");
    stop();
}

}  // namespace qir42::rombg_detail
