// Stop signals: see stop_request.hpp.
#include "qir42/common/stop_request.hpp"

#include <signal.h>

#include <atomic>

namespace qir42 {
namespace {

// Written by the handler, read by the run: lock-free, so the handler stays
// async-signal-safe.
std::atomic<int> pending_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Set by the poll that throws, while pending_signal keeps its number. Later polls during the
// unwinding find it true and return, so the closing lines can still be written.
std::atomic<bool> delivered{false};
thread_local bool run_thread = false;

extern "C" void record_stop_signal(int signal_number) {
    int none = 0;
    // The exchange succeeds only from 0, so the first signal stands: SIGINT followed by SIGTERM
    // still ends with status 130.
    pending_signal.compare_exchange_strong(none, signal_number);
}

const char* name_of(int signal_number) {
    return signal_number == SIGTERM ? "SIGTERM" : signal_number == SIGINT ? "SIGINT" : "A SIGNAL";
}

std::string stop_text(int signal_number) {
    return std::string("qir42: run stopped by ") + name_of(signal_number) + "; its scratch files are removed";
}

}  // namespace

run_stopped::run_stopped(int signal_number) : stop_run(stop_text(signal_number)), signal_(signal_number) {}

const char* run_stopped::signal_name() const { return name_of(signal_); }

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = record_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int s : {SIGTERM, SIGINT}) ::sigaction(s, &action, nullptr);
    run_thread = true;
}

void poll_stop_request() {
    // A worker thread has its own run_thread, false unless it installed the handlers itself, so it
    // leaves here without consuming the request.
    if (!run_thread || pending_signal.load(std::memory_order_relaxed) == 0) return;
    // Testing and marking are one atomic step, so the request is thrown at most once.
    if (delivered.exchange(true)) return;
    throw run_stopped(pending_signal.load());
}

bool stop_requested() { return pending_signal.load() != 0 && !delivered.load(); }

}  // namespace qir42
