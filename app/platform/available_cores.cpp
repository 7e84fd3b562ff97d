#include "platform/available_cores.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

namespace platform {

namespace {

struct CpuSetFree {
    void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

}  // namespace

std::size_t available_cores() {
    // The mask can be wider than a cpu_set_t on machines of very many processors: grow
    // the set until the kernel's mask fits.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        const std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(static_cast<std::size_t>(cpus)));
        if (!set) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<std::size_t>(cpus));
        CPU_ZERO_S(bytes, set.get());
        if (sched_getaffinity(0, bytes, set.get()) == 0)
            return static_cast<std::size_t>(std::max(1, CPU_COUNT_S(bytes, set.get())));
        if (errno != EINVAL) break;
    }
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace platform
