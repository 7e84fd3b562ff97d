#pragma once
// Wall-clock timing for the benchmark drivers: the least time of repeated calls, and the
// machine's load average to print beside the figures (a loaded machine's ratios say little).

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

inline double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The least wall time of `repeat` calls of fn (prepare runs untimed before each).
inline double least_seconds(int repeat, const std::function<void()>& prepare, const std::function<void()>& fn) {
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        prepare();
        const double t0 = now_seconds();
        fn();
        best = std::min(best, now_seconds() - t0);
    }
    return best;
}

// The one-minute load average of the machine, as text.
inline std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "unknown" : one;
}

}  // namespace bench
