#pragma once
// The number of processors this process may run on: those of its CPU affinity mask
// (taskset, a container's cpuset), not all the machine has. A pool sized to the machine
// under a narrower mask would put several spinning threads on each allowed core.

#include <cstddef>

namespace platform {

// At least 1. Read when called: a thread that narrows its own mask sees the narrower count.
std::size_t available_cores();

}  // namespace platform
