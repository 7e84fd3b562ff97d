/*
 * Sums user and system ticks and scales them to milliseconds: 250 ticks at 100 per second give
 * 2500.
 */
#include "solver/shared/cpu_clock.hpp"

#include <sys/times.h>
#include <unistd.h>

namespace qir2c {

double cpu_msec() {
    struct tms t {};
    times(&t);
    const long ticks = sysconf(_SC_CLK_TCK);
    return static_cast<double>(t.tms_utime + t.tms_stime) * 1000.0 /
           static_cast<double>(ticks > 0 ? ticks : 100);
}

}  // namespace qir2c
