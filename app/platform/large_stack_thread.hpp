#pragma once
// Runs a function on a new thread with a stack of a chosen size and waits for it. Model
// code runs this way: its recursion (deeply nested expressions, recursive KQ functions)
// is bounded by the interpreter's own limits, and those limits fit comfortably in a
// generous explicit stack instead of whatever the calling thread happens to have.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

constexpr std::size_t kModelStackBytes = std::size_t{512} << 20;

// Answers false (without running fn) when no such thread could be started.
bool runWithLargeStack(const std::function<void()>& fn, std::size_t stackBytes = kModelStackBytes);

// A large-stack thread started now and joined later (a model run beside the event
// loop). Joining rethrows what the function threw; destruction joins a thread still
// running, so the function never outlives what it captured.
class LargeStackThread {
  public:
    LargeStackThread();
    ~LargeStackThread();
    LargeStackThread(const LargeStackThread&) = delete;
    LargeStackThread& operator=(const LargeStackThread&) = delete;

    // Answers false (and runs nothing) when a thread is already held or none could start.
    bool start(std::function<void()> fn, std::size_t stackBytes = kModelStackBytes);
    bool joinable() const { return job_ != nullptr; }
    void join();

    struct Job;  // the running function and what it threw

  private:
    std::unique_ptr<Job> job_;
};

}  // namespace platform
