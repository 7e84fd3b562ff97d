// printf and pause. printf text goes to the run's own document (its run host), or to
// standard output for a run without one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "language/runtime_stack.hpp"
#include "model/model_system.hpp"
#include "model/print_format.hpp"

namespace kq {

std::shared_ptr<KQRunHost> KQModelSystem::runHost() const {
    const auto stack = stack_.lock();
    return stack ? std::dynamic_pointer_cast<KQRunHost>(stack->host()) : nullptr;
}

KQValue KQModelSystem::print(const ArgList& args, const Prototypes&) {
    if (args.empty()) return KQValue::valueWithInt(0);
    if (args[0].type() != type::kString || args[0].stringValue() == nullptr) {
        std::printf("bad 'print' function call -- the first argument needs to be a format string\n");
        std::fflush(stdout);
        return KQValue::valueWithInt(0);
    }
    const std::optional<std::string> text = printfText(args);
    if (!text) return KQValue::valueWithInt(0);
    if (const auto host = runHost()) {
        host->appendToOutputView(*text);
    } else {
        std::fwrite(text->data(), 1, text->size(), stdout);
        std::fflush(stdout);
    }
    return KQValue::valueWithInt(1);
}

KQValue KQModelSystem::pause(const ArgList& args, const Prototypes&) {
    // Sleeps in short steps so that a stopped run ends promptly.
    using Clock = std::chrono::steady_clock;
    constexpr auto kStep = std::chrono::milliseconds(20);
    const double seconds = argumentAsReal(args, 0);
    if (!(seconds > 0)) return KQValue::valueWithInt(1);
    // At most a year: the deadline arithmetic stays in range.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(seconds < 3.2e7 ? seconds : 3.2e7));
    for (Clock::time_point now = Clock::now(); now < deadline && !abort(); now = Clock::now()) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kStep, deadline - now));
    }
    return KQValue::valueWithInt(1);
}

}  // namespace kq
