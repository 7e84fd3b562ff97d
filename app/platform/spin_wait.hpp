#pragma once
// Waiting a few microseconds for work that is running on another thread (an item of the same
// loop, claimed before the waiting one): pauses, and now and then a yield, so that a crowded
// machine still runs the thread waited for.

#include <thread>

namespace platform {

template <typename Ready>
void spin_until(const Ready& ready) {
    for (int spins = 0; !ready(); ++spins) {
        if (spins % 256 == 255) {
            std::this_thread::yield();
        } else {
            __builtin_ia32_pause();
        }
    }
}

}  // namespace platform
