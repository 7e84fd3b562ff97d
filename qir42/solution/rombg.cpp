// The two listing messages of the Romberg quadrature.
#include "rombg.hpp"

#include <cstdio>
#include <string>

namespace qir42::rombg_detail {

// Prints the quadrature's step-limit message with the function values in hand, and the message for
// reversed limits, after which stop_run is called.
void report_step_limit(double z, int n, const RombgValues* g) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " ROMBG: STEP SIZE LIMITED AT Z =%12.5E", z);
    listing_line(buf);
    for (int i = 0; i < n; ++i) {
        std::string line;
        for (int p = 0; p < 5; ++p) {
            // Five complex values at 12 characters a number make a row of 120.
            std::snprintf(buf, sizeof buf, "%12.5E%12.5E", g[p][i].real(), g[p][i].imag());
            line += buf;
        }
        listing_line(line);
    }
}

void report_reversed_limits() {
    listing_line(" ROMBG: ERROR - B LESS THAN A");
    stop_run();
}

}  // namespace qir42::rombg_detail
