// Argument checks of the load, network and cable built-ins (see builtin_arguments.hpp).

#include "model/builtin_arguments.hpp"

#include <string>

#include "model/model_system.hpp"
#include "model/wire.hpp"

namespace kq {
namespace {

// Turns one argument into a wire in two steps, first that it holds an element, then that
// isWireElement accepts it; each failure records its own message, with the position worded by
// ordinal, and gives null.
const char* ordinal(std::size_t i) {
    static const char* const kWords[] = {"first", "second", "third", "fourth", "fifth"};
    return i < 5 ? kWords[i] : "next";
}

}  // namespace

std::shared_ptr<KQWire> wireArgument(KQModelSystem& system, const ArgList& args, std::size_t i,
                                     const char* builtin) {
    // An index past the end counts as a missing element, so a short argument list is reported
    // instead of being read out of bounds.
    const std::shared_ptr<KQElement> element = i < args.size() ? args[i].elementValue() : nullptr;
    if (!element) {
        system.runtimeError(std::string("undefined element parameter (") + ordinal(i) + " argument) for '" +
                            builtin + "'");
        return nullptr;
    }
    if (!isWireElement(element)) {
        system.runtimeError(std::string("the ") + ordinal(i) + " argument of '" + builtin +
                            "' is not a wire element");
        return nullptr;
    }
    return std::dynamic_pointer_cast<KQWire>(element);
}

bool isWireElement(const std::shared_ptr<KQElement>& element) {
    // Casting null gives null, so a missing element is answered with false.
    const auto wire = std::dynamic_pointer_cast<KQWire>(element);
    return wire && !wire->isSurfacePatch();
}

}  // namespace kq
