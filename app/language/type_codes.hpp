#pragma once
// Type codes of KQ values, symbols and argument prototypes. The same numbers are the token
// codes of the type keywords, so the parser can use a type keyword's token as its type.

#include <cstdint>

namespace kq {

using TypeCode = std::int64_t;

namespace type {
constexpr TypeCode kUndefined = 0;  // a value never set
constexpr TypeCode kInt = 66;
constexpr TypeCode kReal = 67;
constexpr TypeCode kString = 68;
constexpr TypeCode kElement = 69;
constexpr TypeCode kVector = 70;
constexpr TypeCode kTransform = 71;
constexpr TypeCode kVoid = 72;
constexpr TypeCode kArray = 73;
constexpr TypeCode kCard = 74;
constexpr TypeCode kModel = 75;
constexpr TypeCode kControl = 76;
constexpr TypeCode kReference = 77;  // a value that holds a symbol
constexpr TypeCode kCoax = 78;
constexpr TypeCode kAny = 79;            // prototype only: any number of arguments
constexpr TypeCode kByReference = 0x80;  // added to a prototype code
}  // namespace type

// The types a variable, an array element or a function argument can hold: the type
// keywords of declarations, void aside.
constexpr bool isVariableType(TypeCode t) {
    switch (t) {
        case type::kInt:
        case type::kReal:
        case type::kElement:
        case type::kVector:
        case type::kTransform:
        case type::kCoax:
            return true;
        default:
            return false;
    }
}

}  // namespace kq
