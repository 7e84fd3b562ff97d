// Byte counts, the allocation ceiling and the bounds fault of qir42's arrays.
#include "qir42/common/array.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <limits>

namespace qir42 {

void prefer_large_pages(void* p, std::size_t bytes) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    constexpr std::size_t kLeastBytes = 8 * kLargePage;  // smaller arrays keep small pages
    if (bytes < kLeastBytes) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
    // Only advice: where the system declines, the array keeps small pages.
    if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::size_t& allocation_ceiling() {
    static std::size_t ceiling = std::numeric_limits<std::size_t>::max();
    return ceiling;
}

std::size_t array_bytes(std::int64_t count, std::size_t elem, bool& ok) {
    ok = true;
    if (count <= 0) return 0;
    const auto n = static_cast<std::uint64_t>(count);
    // Half the address space is the most any one object may span (ptrdiff_t).
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    if (n > limit / elem) {
        ok = false;
        return 0;
    }
    const std::uint64_t bytes = n * elem;
    if (bytes > allocation_ceiling()) {
        ok = false;
        return 0;
    }
    return static_cast<std::size_t>(bytes);
}

void array_bounds_fault(const char* what, std::int64_t index, std::int64_t extent) {
    std::fprintf(stderr, "qir42: %s index %lld outside 1..%lld\n", what, static_cast<long long>(index),
                 static_cast<long long>(extent));
    std::abort();
}

}  // namespace qir42
