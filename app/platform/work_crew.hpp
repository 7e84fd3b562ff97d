#pragma once
// A driver thread that runs a chain of short parallel loops, and the threads that help it
// while they have nothing else to do. Between the loops the helpers spin rather than sleep,
// so that a loop of a few microseconds still spreads over them; the driver never waits for a
// helper to arrive (it runs every item no helper claims), so a crew works with any number of
// helpers, none included.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

class WorkCrew {
  public:
    // A helper that has found nothing to do for idle_limit leaves (the driver is held up, on a
    // crowded machine say, and its spinning would only take a core); by default it stays.
    explicit WorkCrew(
        std::chrono::steady_clock::duration idle_limit = std::chrono::steady_clock::duration::max())
        : idle_limit_(idle_limit) {}

    // Driver: runs fn(0) .. fn(count - 1), each exactly once and claimed in that order, on the
    // driver and on the helpers present, and returns when every item has finished. fn must
    // not throw. count < 2^19.
    void run(int count, const std::function<void(int)>& fn);

    // Helper: takes part in the driver's loops until finish() (returns at once after it), or
    // until it has been idle for the crew's limit.
    void help();

    // Driver, after its last run: lets the helpers go.
    void finish();

  private:
    // Claims and runs one item of the loop published in cursor_; false when the loop had none
    // left (the claim returned the loop number, whether or not it was one).
    bool work_one(std::uint32_t& loop);

    // loop number << 40 | next item << 20 | items
    alignas(64) std::atomic<std::uint64_t> cursor_{0};
    alignas(64) std::atomic<int> done_{0};
    alignas(64) std::atomic<bool> finished_{false};
    const std::function<void(int)>* fn_ = nullptr;
    std::chrono::steady_clock::duration idle_limit_;
};

}  // namespace platform
