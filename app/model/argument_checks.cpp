// Argument checks of the element built-ins (see argument_checks.hpp).

#include "model/argument_checks.hpp"

#include <cmath>
#include <string>

namespace kq {

// Guards a built-in can run before it makes anything: each answers true, or records one run-time
// error naming the built-in and answers false, so the caller only has to return.
bool finiteArguments(const KQModelSystem& system, const char* builtin, const ArgList& args, std::size_t from,
                     std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        // The first bad argument ends the scan; i + 1 makes index 0 read as argument 1.
        if (!std::isfinite(argumentAsReal(args, i))) {
            system.runtimeError(std::string(builtin) + ": argument " + std::to_string(i + 1) +
                                " is not a finite number");
            return false;
        }
    }
    return true;
}

bool countAtLeastOne(const KQModelSystem& system, const char* builtin, const char* what, std::int64_t n) {
    if (n >= 1) return true;
    system.runtimeError(std::string(builtin) + ": the number of " + what + " must be at least 1, not " +
                        std::to_string(n));
    return false;
}

}  // namespace kq
