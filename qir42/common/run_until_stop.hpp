// The frame of a qir42 process: runs the program body until its stop.
//
// main calls run_until_stop with the program; a stop_run thrown anywhere below ends
// the body, its text (if any) goes to the standard error stream, every unit is closed
// (open lines ended, files flushed) and the exit status is 0, as for every orderly end
// (a failed scratch-file transfer answers its own non-zero status).
#pragma once

#include <functional>

namespace qir42 {

int run_until_stop(const std::function<void()>& body);

}  // namespace qir42
