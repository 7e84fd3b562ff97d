// Fuzzes the KQ lexer and the pre-parser: any byte string must lex to the end of the text
// in a bounded number of tokens, and the header scan must finish, without a crash, a read
// outside the text or undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "language/parser.hpp"
#include "language/pre_parser.hpp"
#include "language/symbol_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    kq::KQParser lexer(text, nullptr);
    std::size_t count = 0;
    for (kq::tok::Code t = lexer.newCompile(); t != kq::tok::kEnd; t = lexer.nextToken()) {
        // Every token consumes at least one byte.
        if (++count > size + 1) __builtin_trap();
        (void)lexer.tokenType(t);
    }
    for (const kq::KQError& e : lexer.errors()) {
        if (e.pointer() > size || e.line() < 1) __builtin_trap();
    }
    // Flushing and marks on the same text.
    lexer.newCompile();
    lexer.setMark();
    lexer.nextToken();
    lexer.popMark();
    lexer.setError("probe", true);

    kq::KQParser main(text, nullptr);
    kq::KQSymbolTable globals(64, &main);
    kq::KQPreParser pre(text);
    pre.parseForFunctionDefinitions(globals);
    return 0;
}
