// Default sinks of the solution routines: listing lines on standard output until the
// program installs its listing unit, a stop as the run's stop exception.
#include "solution_services.hpp"

#include <cstdio>
#include <utility>

namespace qir42 {
namespace {

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}

}  // namespace

void set_listing_sink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

void listing_line(const std::string& text) {
    if (sink()) {
        sink()(text);
    } else {
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
    }
}

void console_and_listing_line(const std::string& text) {
    if (sink()) {
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    listing_line(text);
}

void stop_run() { throw solution_stop(); }

}  // namespace qir42
