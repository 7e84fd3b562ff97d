#pragma once
// The pieces of a declaration list that global and block declarations share:
// an array declarator with its dimension check, and the separator after each name.
// Each caller keeps its own way of entering the names and of recovering from errors.

#include <cstdint>
#include <string>

#include "language/parser.hpp"
#include "language/type_codes.hpp"
#include "language/value.hpp"

namespace kq {

// Most array elements one program may declare, all arrays together (each element is a
// symbol of its own, and call frames copy them).
constexpr std::int64_t kMaxArrayElements = 1 << 18;

// With the token on the '[' after name: reads INT ']' and answers the array symbol, the
// token left on the ']'. Answers null, with the error recorded, when the dimension is not
// an integer constant, is negative (a constant that wrapped), would take the program past
// kMaxArrayElements, or has no ending bracket.
SymbolPtr parseArrayDeclarator(KQParser& parser, const std::string& name, TypeCode type);

enum class DeclarationSeparator { kNextName, kListEnd, kMissingName, kBadSeparator };

// With the token after a declarator: a ',' followed by a name moves on to that name, a ';'
// ends the list (and is passed). The two errors are recorded here; flushOnMissingName says
// whether a ',' without a name skips the rest of the line.
DeclarationSeparator parseDeclarationSeparator(KQParser& parser, bool flushOnMissingName);

}  // namespace kq
