#pragma once
// Checks the element built-ins make before they make anything: a number that is not
// finite or a count below 1 would only fail later, inside a solver, so the call is
// refused with a run-time error naming the built-in, before any deck is written.

#include <cstdint>

#include "model/model_system.hpp"

namespace kq {

// Arguments from..to-1 (to: one past the last) read as reals are finite.
bool finiteArguments(const KQModelSystem& system, const char* builtin, const ArgList& args, std::size_t from,
                     std::size_t to);
// n (a count of what) is at least 1.
bool countAtLeastOne(const KQModelSystem& system, const char* builtin, const char* what, std::int64_t n);

}  // namespace kq
