// A stop asked for from outside the run: SIGTERM (Kalvor's Stop button, a shutdown) or
// SIGINT (Ctrl+C). The handler only records the signal; the run notices it at its next
// poll (every listing line, every scratch-file transfer, every card, the fill's source
// segments and the factorisation's panels, the ground tables' integrations) and ends
// through the ordinary stop: the scratch files and the temporaries of a file being
// replaced are removed on the way out, the listing gets a line saying the run was
// stopped, and the exit status is 128 + the signal number.
#pragma once

#include <string>

#include "qir42/common/stop.hpp"

namespace qir42 {

class run_stopped : public stop_run {
  public:
    explicit run_stopped(int signal_number);
    int signal_number() const { return signal_; }
    const char* signal_name() const;
    int exit_status() const override { return 128 + signal_; }

  private:
    int signal_;
};

// Installs the handlers (without SA_RESTART, so that a blocking wait returns to look) and
// makes the calling thread the one on which a poll ends the run.
void install_stop_signals();

// Throws run_stopped, once, when a stop signal has arrived; does nothing on any thread
// but the run's (a worker thread leaves that to the run's thread) and after the stop has
// been delivered (the lines written on the way out).
void poll_stop_request();

// Whether a stop signal has arrived and not yet been delivered (for a waiting loop that
// must not throw where it stands).
bool stop_requested();

}  // namespace qir42
