#pragma once
// KQPreParser: the first pass over a KQ program. It finds every function header at top
// level and enters it into the globals as a forward reference carrying the return type
// and the argument prototypes, so that the main parse can check and bind calls that come
// before the definition. It builds no tree and skips every block (brace nesting is
// counted, not recursed, so no depth of braces can exhaust the stack).

#include <string>
#include <string_view>

#include "language/parser.hpp"
#include "language/symbol_table.hpp"

namespace kq {

class KQPreParser : public KQParser {
  public:
    explicit KQPreParser(std::string_view text);

    void parseForFunctionDefinitions(KQSymbolTable& globals);
    // Reads one argument list (standing on '(') and enters the forward reference.
    void parseFunctionDefinition(const std::string& name, TypeCode type, KQSymbolTable& globals);
    // Skips one brace block; NO at the end of the text.
    bool skipBlock();
};

}  // namespace kq
