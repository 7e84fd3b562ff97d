// The stop frame of a qir42 process.
#include "qir42/common/run_until_stop.hpp"

#include <cstdio>
#include <string>

#include "qir42/common/stop.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/common/units.hpp"

namespace qir42 {

// Runs the body, turns either kind of stop into a message and an exit status, then closes the
// units and reports failed outputs.
int run_until_stop(const std::function<void()>& body) {
    int status = 0;
    // Failures left from an earlier run in this process would otherwise count against this one.
    units().clear_failed_outputs();
    try {
        body();
    } catch (const run_stopped& s) {
        std::fprintf(stderr, "%s\n", s.text().c_str());
        status = s.exit_status();
        if (units().is_open(unit_numbers::listing)) {
            text_output& listing = units().output(unit_numbers::listing);
            // Ends a half-written line so the notice gets its own.
            if (listing.line_has_text()) listing.end_line();
            listing.put(std::string(" RUN STOPPED BY ") + s.signal_name() +
                        " BEFORE ITS END: SCRATCH AND TEMPORARY FILES REMOVED");
            listing.end_line();
        }
    } catch (const stop_run& s) {
        if (!s.text().empty()) std::fprintf(stderr, "%s\n", s.text().c_str());
        status = s.exit_status();
    }
    // Closing comes before the failures are read, so one met while closing is reported too.
    units().close_all();
    for (const int unit : units().failed_outputs()) {
        std::fprintf(stderr, "qir42: writing unit %d failed (%s): its file is incomplete\n", unit,
                     unit == unit_numbers::listing ? "the listing" : "an output file");
        // A status already set by the stop is kept.
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace qir42
