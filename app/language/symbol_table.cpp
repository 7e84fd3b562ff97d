// Scoped symbol tables (see symbol_table.hpp).

#include "language/symbol_table.hpp"

#include "language/parser.hpp"
#include "language/text_format.hpp"

namespace kq {

KQSymbolTable::KQSymbolTable(std::size_t capacity, KQParser* parser) : parser_(parser) {
    symbols_.reserve(capacity);
}

KQSymbolTable::KQSymbolTable(const KQSymbolTable& enclosing, KQParser* parser)
    : parser_(parser), symbols_(enclosing.symbols_) {}

SymbolPtr KQSymbolTable::containsObject(const KQObject& o) const { return containsIdent(o.name()); }

SymbolPtr KQSymbolTable::containsIdent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const SymbolPtr& s : symbols_) {
        if (s && s->name() == name) return s;
    }
    return nullptr;
}

SymbolPtr KQSymbolTable::add(SymbolPtr o, const char* duplicateMessage) {
    if (!o) return nullptr;
    if (SymbolPtr existing = containsObject(*o)) {
        if (parser_ != nullptr) parser_->setError(format(duplicateMessage, o->name().c_str()), false);
        return existing;
    }
    symbols_.push_back(o);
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
