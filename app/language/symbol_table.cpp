// Scoped symbol tables (see symbol_table.hpp).

#include "language/symbol_table.hpp"

#include "language/parser.hpp"
#include "language/text_format.hpp"

namespace kq {

// Resolves names across nested scopes by searching a table's own index first and then walking
// outward through the enclosing tables. Each table remembers how many symbols its parent held when
// it was made, and that number limits what the walk may see there. Additions search the same chain
// first, so a visible name is reported and not entered twice.
KQSymbolTable::KQSymbolTable(std::size_t capacity, KQParser* parser) : parser_(parser) {
    symbols_.reserve(capacity);
    index_.reserve(capacity);
}

KQSymbolTable::KQSymbolTable(const KQSymbolTable& enclosing, KQParser* parser)
    : parser_(parser),
      enclosing_(&enclosing),
      enclosingVisible_(enclosing.symbols_.size()),
      enclosingCount_(enclosing.count()) {}

const SymbolPtr* KQSymbolTable::find(std::string_view name, std::size_t visible) const {
    for (const KQSymbolTable* table = this; table != nullptr; table = table->enclosing_) {
        const auto at = table->index_.find(name);
        // With 5 symbols visible, positions 0 to 4 match; a symbol added later at position 5 is
        // passed over and the search continues outward.
        if (at != table->index_.end() && at->second < visible) return &table->symbols_[at->second];
        visible = table->enclosingVisible_;
    }
    return nullptr;
}

SymbolPtr KQSymbolTable::containsObject(const KQObject& o) const { return containsIdent(o.name()); }

SymbolPtr KQSymbolTable::containsIdent(const std::string& name) const {
    if (name.empty()) return nullptr;
    const SymbolPtr* found = find(name, symbols_.size());
    return found != nullptr ? *found : nullptr;
}

SymbolPtr KQSymbolTable::add(SymbolPtr o, const char* duplicateMessage) {
    if (!o) return nullptr;
    if (SymbolPtr existing = containsObject(*o)) {
        // Without a parser the duplicate goes unreported, but the existing symbol is still
        // returned.
        if (parser_ != nullptr) parser_->setError(format(duplicateMessage, o->name().c_str()), false);
        return existing;
    }
    symbols_.push_back(o);
    // The key views the name inside the heap-allocated symbol, which symbols_ keeps alive, so
    // growth of the vector does not invalidate it. Unnamed symbols are stored but not indexed.
    if (!o->name().empty()) index_.emplace(std::string_view(o->name()), symbols_.size() - 1);
    return o;
}

SymbolPtr KQSymbolTable::addObject(SymbolPtr o) {
    return add(std::move(o), "variable '%s' has been defined previously");
}

SymbolPtr KQSymbolTable::addFunctionObject(SymbolPtr o) {
    return add(std::move(o), "function '%s' has been defined previously");
}

void KQSymbolTable::setDouble(double x, const std::string& name) {
    if (SymbolPtr s = containsIdent(name)) s->setRealValue(x);
}

}  // namespace kq
