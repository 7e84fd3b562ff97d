// Transmission lines without bounded admittances: see line_length_check.hpp.
#include "qir42/solution/line_length_check.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"

namespace qir42 {

// Scans the network table in order and ends the run at the first entry of type 2 or 3 that fails
// the sine test, so gnd.omega must already hold the current frequency.
void check_line_lengths() {
    const double beta = gnd.omega / 2.998e8;
    const auto& nd = network_def;
    for (int j = 1; j <= nd.nonet; ++j) {
        if (nd.netyp(j) != 2 && nd.netyp(j) != 3) continue;
        // The tolerance is needed because in double precision sin(pi) is about 1.2e-16, not 0.
        if (std::abs(std::sin(beta * nd.tllen(j))) >= 1e-10) continue;
        write(unit_numbers::listing,
              "(' SETTLX: ERROR - TRANSMISSION LINE',I5,' HAS SIN(BETA*LENGTH) = 0 (LENGTH',1PE12.5,"
              "' METERS): ITS ADMITTANCES ARE UNBOUNDED')",
              j, nd.tllen(j));
        stop();
    }
}

}  // namespace qir42
