#pragma once
// Runs a function on a new thread with a stack of a chosen size and waits for it. Model
// code runs this way: its recursion (deeply nested expressions, recursive KQ functions)
// is bounded by the interpreter's own limits, and those limits fit comfortably in a
// generous explicit stack instead of whatever the calling thread happens to have.

#include <cstddef>
#include <functional>

namespace platform {

constexpr std::size_t kModelStackBytes = std::size_t{512} << 20;

// Answers false (without running fn) when no such thread could be started.
bool runWithLargeStack(const std::function<void()>& fn, std::size_t stackBytes = kModelStackBytes);

}  // namespace platform
