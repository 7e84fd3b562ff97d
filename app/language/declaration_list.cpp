// Array declarators and declaration separators (see declaration_list.hpp).

#include "language/declaration_list.hpp"

#include "language/symbol.hpp"
#include "language/text_format.hpp"

namespace kq {

// Reads the bracketed size of an array and classifies the token after a declarator, both by
// advancing the one parser they are given. The order of calls matters: the array routine stops on
// the ']', while the separator routine tests the current token without advancing first, so a
// caller has to step past the ']' in between.
SymbolPtr parseArrayDeclarator(KQParser& parser, const std::string& name, TypeCode type) {
    if (parser.nextToken() != tok::kIntConstant) {
        parser.setError("need integer constant as array dimension", true);
        return nullptr;
    }
    const std::int64_t dimension = parser.tokenInt();
    // The sign test comes first, so a negative dimension never reaches the reservation. A
    // dimension of 0 passes that test, and the ceiling, 1 << 18, is 262144 elements.
    if (dimension < 0 || !parser.reserveArrayElements(dimension, kMaxArrayElements)) {
        parser.setError(format("array dimension %ld is too large (at most %ld elements in all arrays)",
                               static_cast<long>(dimension), static_cast<long>(kMaxArrayElements)),
                        true);
        return nullptr;
    }
    if (parser.nextToken() != tok::kRBracket) {
        parser.setError("array dimension requires an ending right bracket", true);
        return nullptr;
    }
    return KQObject::initWithArray(name, static_cast<std::size_t>(dimension), type);
}

DeclarationSeparator parseDeclarationSeparator(KQParser& parser, bool flushOnMissingName) {
    if (parser.token() == tok::kComma) {
        if (parser.nextToken() != tok::kIdentifier) {
            parser.setError("identifier expected in declaration list", flushOnMissingName);
            return DeclarationSeparator::kMissingName;
        }
        return DeclarationSeparator::kNextName;
    }
    if (parser.token() == tok::kSemicolon) {
        parser.nextToken();
        return DeclarationSeparator::kListEnd;
    }
    parser.setError("comma or semicolon expected", true);
    return DeclarationSeparator::kBadSeparator;
}

}  // namespace kq
