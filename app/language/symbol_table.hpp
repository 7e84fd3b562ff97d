#pragma once
// A scope of KQ names. A function or a block starts its own table over the enclosing one:
// it sees every name the enclosing scopes held when it was made (later additions out
// there stay out of sight, as if the table were a copy), and a declaration that reuses a
// visible name is reported instead of hiding it. Tables chain to their enclosing table
// rather than copying it, and each finds its own names through a hash index, so memory
// and lookups grow with the program, not with functions times symbols. Symbols are shared
// between every table that sees them.
//
// The enclosing table must outlive the tables made over it: the syntax tree keeps that
// order (a node's children, and their scopes, go before the node and its scope).

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "language/symbol.hpp"

namespace kq {

class KQParser;

class KQSymbolTable {
  public:
    // The parser receives the duplicate-name errors (none: not reported).
    KQSymbolTable(std::size_t capacity, KQParser* parser);
    KQSymbolTable(const KQSymbolTable& enclosing, KQParser* parser);

    // The symbol with o's name (unnamed symbols are never found).
    SymbolPtr containsObject(const KQObject& o) const;
    SymbolPtr containsIdent(const std::string& name) const;
    // Appends o unless its name is taken; then records the duplicate error and answers the
    // symbol already there.
    SymbolPtr addObject(SymbolPtr o);
    SymbolPtr addFunctionObject(SymbolPtr o);
    // The number of symbols this table sees (its own and the enclosing ones).
    std::size_t count() const { return enclosingCount_ + symbols_.size(); }
    // This table's own symbols, in the order they were added.
    const std::vector<SymbolPtr>& actualArray() const { return symbols_; }
    // The named symbol's value becomes the real x (nothing when there is no such name).
    void setDouble(double x, const std::string& name);
    KQParser* parser() const { return parser_; }

  private:
    SymbolPtr add(SymbolPtr o, const char* duplicateMessage);
    // The symbol named `name` among the first `visible` symbols of this table, else in the
    // enclosing tables as this one sees them.
    const SymbolPtr* find(std::string_view name, std::size_t visible) const;

    KQParser* parser_;
    const KQSymbolTable* enclosing_ = nullptr;
    std::size_t enclosingVisible_ = 0;  // own symbols of the enclosing table seen from here
    std::size_t enclosingCount_ = 0;    // all symbols seen from here through the enclosing one
    std::vector<SymbolPtr> symbols_;
    // Name -> position in symbols_; the keys view the symbols' own names.
    std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace kq
