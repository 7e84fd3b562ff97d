#pragma once
// A scope of KQ names: a plain list with linear lookup, first match wins. A function or a
// block starts its own table as a copy of the enclosing one, so every outer name is seen
// inside, and a declaration that reuses a visible name is reported instead of hiding it.
// Symbols are shared between every table that lists them.

#include <cstddef>
#include <string>
#include <vector>

#include "language/symbol.hpp"

namespace kq {

class KQParser;

class KQSymbolTable {
  public:
    // The parser receives the duplicate-name errors (none: not reported).
    KQSymbolTable(std::size_t capacity, KQParser* parser);
    KQSymbolTable(const KQSymbolTable& enclosing, KQParser* parser);

    // The first symbol with o's name (unnamed symbols are never found).
    SymbolPtr containsObject(const KQObject& o) const;
    SymbolPtr containsIdent(const std::string& name) const;
    // Appends o unless its name is taken; then records the duplicate error and answers the
    // symbol already there.
    SymbolPtr addObject(SymbolPtr o);
    SymbolPtr addFunctionObject(SymbolPtr o);
    std::size_t count() const { return symbols_.size(); }
    const std::vector<SymbolPtr>& actualArray() const { return symbols_; }
    // The named symbol's value becomes the real x (nothing when there is no such name).
    void setDouble(double x, const std::string& name);
    KQParser* parser() const { return parser_; }

  private:
    SymbolPtr add(SymbolPtr o, const char* duplicateMessage);

    KQParser* parser_;
    std::vector<SymbolPtr> symbols_;
};

}  // namespace kq
