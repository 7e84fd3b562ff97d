#pragma once
// Argument checks shared by the load, termination, network and cable built-ins. Each
// check records its own run-time error naming the built-in (so the run is not
// submitted) and answers whether the built-in may go on.

#include <cstddef>
#include <memory>

#include "language/library_services.hpp"

namespace kq {

class KQModelSystem;
class KQWire;

// The wire held by argument i, or null after recording why there is none.
std::shared_ptr<KQWire> wireArgument(KQModelSystem& system, const ArgList& args, std::size_t i,
                                     const char* builtin);
// Whether the real arguments first .. last (inclusive) are finite numbers; records an
// error when one is not.
bool finiteArguments(KQModelSystem& system, const ArgList& args, std::size_t first, std::size_t last,
                     const char* builtin);
// The error a built-in records for a value that is not a finite number.
void nonFiniteError(KQModelSystem& system, const char* builtin);

}  // namespace kq
