// The function-header scan before the main parse (see pre_parser.hpp).

#include "language/pre_parser.hpp"

#include <array>
#include <cstdint>

#include "language/type_codes.hpp"

namespace kq {

namespace {

// Walks the tokens at top level looking for a return type, a name and a left parenthesis in a row,
// and records what it finds in the caller's symbol table. parseForFunctionDefinitions runs the
// loop, parseFunctionDefinition reads the arguments and skipBlock jumps over the body. They hand
// over through the lexer's current token, so each goes on where the one before stopped.
bool isReturnType(tok::Code t) { return isVariableType(t) || t == type::kVoid; }

bool isArgumentType(tok::Code t) { return isVariableType(t); }

}  // namespace

// There is no compiler behind this pass, so compiler() answers null.
KQPreParser::KQPreParser(std::string_view text) : KQParser(text, nullptr, 1) {}

void KQPreParser::parseForFunctionDefinitions(KQSymbolTable& globals) {
    errors_.clear();
    rewind();
    tok::Code t = nextToken();
    for (;;) {
        if (isReturnType(t)) {
            const TypeCode returnType = t;
            t = nextToken();
            // If the sequence breaks, as in "int a;", t holds the token that broke it and the loop
            // judges that token afresh.
            if (t == tok::kIdentifier) {
                // Copied, because the next token may overwrite the lexer's string.
                const std::string name = tokenString();
                t = nextToken();
                if (t == tok::kLParen) {
                    parseFunctionDefinition(name, returnType, globals);
                    skipBlock();
                    // The result of skipBlock can be ignored: at the end of the text token() is
                    // kEnd and the next round returns.
                    t = token();
                }
            }
        } else if (t == type::kModel || t == type::kControl) {
            if (!skipBlock()) return;
            t = token();
        } else if (t == tok::kEnd) {
            return;
        } else {
            t = nextToken();
        }
    }
}

void KQPreParser::parseFunctionDefinition(const std::string& name, TypeCode type, KQSymbolTable& globals) {
    // One slot more than the argument limit, for the closing zero.
    std::array<std::int16_t, KQFunctionObject::kMaxArguments + 1> prototypes{};
    std::size_t count = 0;
    tok::Code t = nextToken();
    bool enter = false;
    while (isArgumentType(t)) {
        prototypes[count] = static_cast<std::int16_t>(t);
        t = nextToken();
        if (t == tok::kStar) {
            // The reference mark is added to the type code: "int a, real *b)" gives kInt, kReal +
            // kByReference, 0.
            prototypes[count] = static_cast<std::int16_t>(prototypes[count] + type::kByReference);
            t = nextToken();
        }
        if (t != tok::kIdentifier) {
            setError("arguments should be an int, real or element variable identifier", false);
            return;
        }
        t = nextToken();
        if (t == tok::kComma) {
            t = nextToken();
            // Stops before the closing zero's slot would be taken by another argument.
            if (++count == KQFunctionObject::kMaxArguments) {
                enter = true;
                break;
            }
            continue;
        }
        if (t == tok::kRParen) {
            ++count;
            enter = true;
            break;
        }
        setError("arguments should be separated by comma and end with right parenthesis", false);
        return;
    }
    // An empty list passes, since t is already the right parenthesis. After this error the
    // reference is still entered, unlike the errors inside the loop, which return first.
    if (!enter && t != tok::kRParen) {
        setError("missing type declaration for argument variable (should be int, real or element)", false);
    }
    auto reference = std::make_shared<KQForwardReference>(name, type);
    globals.addFunctionObject(reference);
    prototypes[count] = 0;
    reference->setArgPrototypes(prototypes.data());
}

bool KQPreParser::skipBlock() {
    tok::Code t = token();
    while (t != tok::kLBrace) {
        if (t == tok::kEnd) return false;
        t = nextToken();
    }
    std::size_t depth = 1;
    t = nextToken();
    for (;;) {
        if (t == tok::kEnd) return false;
        if (t == tok::kLBrace) {
            // Braces in strings and comments never arrive as tokens, so they do not disturb the
            // depth.
            ++depth;
        } else if (t == tok::kRBrace && --depth == 0) {
            break;
        }
        t = nextToken();
    }
    // Moves past the closing brace, so callers resume from token().
    return nextToken() != tok::kEnd;
}

}  // namespace kq
