// Services the solution routines take from the run: where listing lines go and how a
// routine that cannot go on ends the run. Kept behind two functions so that the
// routines can be driven on their own (tests collect the lines) and by the program
// (lines go to the listing on unit 3, a stop unwinds to main).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace qir42 {

// Thrown by stop_run; caught at the program entry.
struct solution_stop : std::runtime_error {
    solution_stop() : std::runtime_error("qir42 stop") {}
};

// Writes one line (without its newline) to the listing.
void listing_line(const std::string& text);
// Writes one line to standard output and to the listing, so that it is seen whichever
// the user reads.
void console_and_listing_line(const std::string& text);
// Ends the run in the orderly way (listing closed, exit status 0).
[[noreturn]] void stop_run();

// Redirects listing lines (tests); an empty function restores the default sink.
void set_listing_sink(std::function<void(const std::string&)> sink);

}  // namespace qir42
