// Signals as Quit (see quit_signals.hpp).
#include "shell/quit_signals.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace kalvor {

namespace {

// Brings SIGINT and SIGTERM into the event loop as a call of the stored function. The socket pair
// must exist before the handlers are installed, and in the destructor the default handling returns
// before the pair is closed, so onSignal() never writes to a closed or reused descriptor.
int g_signalSocket[2] = {-1, -1};  // the handler can reach nothing else

void onSignal(int) {
    const char byte = 1;
    const ssize_t ignored = ::write(g_signalSocket[0], &byte, 1);
    (void)ignored;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) != 0) return;
    notifier_ = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Empties the socket, so several signals that arrive before the loop wakes give one call;
        // the non-blocking read ends it.
        while (::read(g_signalSocket[1], buffer, sizeof buffer) > 0) {
        }
        if (onQuit_) onQuit_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    for (int& fd : g_signalSocket) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace kalvor
