#pragma once
// Narrows the calling thread's CPU affinity to the first `cores` processors it may run on
// (all of them where it has fewer) while the object lives, and puts the old mask back
// after. Programs the thread starts (std::system forks from it) inherit the narrower mask,
// so a test can run an executable on 1 or 3 cores of a larger machine.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstddef>

namespace kalvor_test {

class OnCores {
  public:
    explicit OnCores(std::size_t cores) {
        CPU_ZERO(&saved_);
        if (sched_getaffinity(0, sizeof saved_, &saved_) != 0) {
            ADD_FAILURE() << "cannot read the CPU affinity";
            return;
        }
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        std::size_t kept = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && kept < cores; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &narrow);
                ++kept;
            }
        narrowed_ = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
        if (!narrowed_) ADD_FAILURE() << "cannot narrow the CPU affinity to " << cores << " cores";
        cores_ = kept;
    }
    ~OnCores() {
        if (narrowed_) sched_setaffinity(0, sizeof saved_, &saved_);
    }
    OnCores(const OnCores&) = delete;
    OnCores& operator=(const OnCores&) = delete;

    // The cores the thread now runs on.
    std::size_t cores() const { return cores_; }

  private:
    cpu_set_t saved_;
    bool narrowed_ = false;
    std::size_t cores_ = 0;
};

}  // namespace kalvor_test
