#pragma once
// The catalogue of KQ's built-in functions: for each one its name as models spell it,
// its result type, the selector that binds it to a member of KQModelSystem and its
// argument prototype.

#include <cstdint>
#include <string>
#include <vector>

#include "language/library_services.hpp"
#include "language/type_codes.hpp"

namespace kq {

class KQModelSystem;

struct BuiltinEntry {
    using Method = KQValue (KQModelSystem::*)(const ArgList&, const Prototypes&);

    std::string name;
    TypeCode result;
    std::string selector;
    std::vector<std::int16_t> prototype;  // argument codes, terminated by 0
    Method method;
    bool controlOnly;                     // entered by control() itself, not into the globals
};

// Every built-in, the ones only control() may call last.
const std::vector<BuiltinEntry>& builtinCatalogue();
// The entry bound to a selector, or null.
const BuiltinEntry* builtinForSelector(const std::string& selector);

}  // namespace kq
