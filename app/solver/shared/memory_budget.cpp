// Physical memory from sysconf, bounded by the control-group limit where there is one.
#include "solver/shared/memory_budget.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace qir2c {
namespace {

// The number in a one-line limit file ("max" or a missing file: no limit, -1).
std::int64_t limit_file(const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    long long value = -1;
    if (std::fscanf(f, "%lld", &value) != 1) value = -1;
    std::fclose(f);
    return value > 0 ? static_cast<std::int64_t>(value) : -1;
}

}  // namespace

std::int64_t usable_physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    std::int64_t bytes = pages > 0 && page_size > 0 ? static_cast<std::int64_t>(pages) * page_size : 0;
    for (const char* path : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
        const std::int64_t limit = limit_file(path);
        if (limit > 0 && (bytes == 0 || limit < bytes)) bytes = limit;
    }
    return bytes;
}

std::int64_t matrix_memory_budget() {
    constexpr std::int64_t kMiB = std::int64_t{1} << 20;
    constexpr std::int64_t kUnknown = 64 * kMiB;
    const std::int64_t physical = usable_physical_memory();
    if (physical <= 0) return kUnknown;
    const std::int64_t margin = std::max(512 * kMiB, physical / 8);
    return std::max(kUnknown, physical - margin);
}

}  // namespace qir2c
