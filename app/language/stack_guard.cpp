// Stack bounds of the calling thread (see stack_guard.hpp).

#include "language/stack_guard.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kq {
namespace {

struct StackBounds {
    std::uintptr_t lowest = 0;  // the lowest address the stack may grow down to, plus the margin
    bool known = false;
};

// Asked once per thread: the bounds of a thread's stack never change.
StackBounds boundsOfThisThread() {
    StackBounds bounds;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return bounds;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0 && address != nullptr && size > 0) {
        constexpr std::size_t kMinMargin = std::size_t{1} << 20;
        constexpr std::size_t kMaxMargin = std::size_t{32} << 20;
        const std::size_t margin = std::clamp(size / 8, kMinMargin, kMaxMargin);
        bounds.lowest = reinterpret_cast<std::uintptr_t>(address) + std::min(margin, size / 2);
        bounds.known = true;
    }
    pthread_attr_destroy(&attributes);
    return bounds;
}

}  // namespace

bool stackNearlyExhausted() {
    thread_local const StackBounds bounds = boundsOfThisThread();
    if (!bounds.known) return false;
    const char here = 0;
    return reinterpret_cast<std::uintptr_t>(&here) < bounds.lowest;
}

}  // namespace kq
