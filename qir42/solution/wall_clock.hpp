// Elapsed time of a step for the listing's time lines: wall-clock seconds, since the
// fill and the factorisation run on several threads and processor time would add
// theirs up.
#pragma once

#include <chrono>

namespace qir42 {

inline double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace qir42
