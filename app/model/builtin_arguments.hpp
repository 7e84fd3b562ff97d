#pragma once
// The element check shared by the load, termination, network and cable built-ins: it
// records its own run-time error naming the built-in (so the run is not submitted) and
// answers the wire to work on. Their numbers are checked by finiteArguments
// (argument_checks.hpp).

#include <cstddef>
#include <memory>

#include "language/library_services.hpp"

namespace kq {

class KQModelSystem;
class KQWire;

// The wire held by argument i, or null after recording why there is none. A surface
// patch is no wire: it has no segments to load or to join.
std::shared_ptr<KQWire> wireArgument(KQModelSystem& system, const ArgList& args, std::size_t i,
                                     const char* builtin);
// Whether element can carry a cable end (a wire, not a surface patch).
bool isWireElement(const std::shared_ptr<KQElement>& element);

}  // namespace kq
