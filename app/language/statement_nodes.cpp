// Blocks, statements and loops (see statement_nodes.hpp).

#include "language/statement_nodes.hpp"

#include "language/declaration_list.hpp"
#include "language/expression_nodes.hpp"
#include "language/function_node.hpp"
#include "language/text_format.hpp"

namespace kq {

// ---- compound -------------------------------------------------------------------------

KQCompound::KQCompound(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::make_shared<KQSymbolTable>(*symbols, &parser), enclosing, iterateLevel) {
    // The base class was given a new symbol table made from the enclosing one, so this block's
    // declarations go into its own table.
    statementList_.reserve(32);
}

KQCompound::~KQCompound() = default;

// compound -> '{' { TYPE declaration } { statement } '}'
bool KQCompound::parse() {
    if (parser_->token() != tok::kLBrace) return false;
    parser_->nextToken();
    line_ = parser_->line();
    localVariables_.clear();
    // A broken declaration does not stop the loop below. The remaining declarations are still
    // read, so their errors come up in the same pass, and the block fails after the last of them.
    bool declarationsOk = true;
    while (tok::isTypeKeyword(parser_->token())) {
        type_ = parser_->token();
        parser_->nextToken();
        if (!identifierlist(type_)) declarationsOk = false;
    }
    if (!declarationsOk) return false;
    bool ok = true;
    while (parser_->token() != tok::kRBrace) {
        auto statement = std::make_unique<KQStatement>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        // Only a fully parsed statement joins the list, so execute() never meets a half-built one.
        if (!statement->parse()) {
            ok = false;
            break;
        }
        statementList_.push_back(std::move(statement));
    }
    // This steps past the closing brace or, after a failed statement, past the token where the
    // loop stopped.
    parser_->nextToken();
    return ok;
}

// declaration -> NAME [ '[' INT ']' ] { ',' NAME [ '[' INT ']' ] } ';'
bool KQCompound::identifierlist(TypeCode type) {
    if (parser_->token() != tok::kIdentifier) {
        parser_->setError("identifier expected in declaration list", true);
        return false;
    }
    for (;;) {
        // The name is saved before the parser moves on to the token that tells an array from a
        // plain variable.
        const std::string name = parser_->tokenString();
        SymbolPtr symbol;
        if (parser_->nextToken() == tok::kLBracket) {
            symbol = parseArrayDeclarator(*parser_, name, type);
            if (!symbol) return false;
            parser_->nextToken();
        } else {
            symbol = KQObject::initWithVariable(name, type);
        }
        // The symbol enters the table before its separator is checked. In a list whose second name
        // is followed by a bad separator, both names are therefore declared although the list
        // fails.
        localVariables_.push_back(symbols_->addObject(symbol));
        switch (parseDeclarationSeparator(*parser_, true)) {
            case DeclarationSeparator::kNextName:
                // This continues the for loop, not the switch, with the parser on the next name.
                continue;
            case DeclarationSeparator::kListEnd:
                return true;
            case DeclarationSeparator::kMissingName:
                return false;
            case DeclarationSeparator::kBadSeparator:
                // A block skips one more line, past the rest of the broken declaration.
                parser_->flushline();
                return false;
        }
        return false;
    }
}

// Runs the statements in order until one of them ends the block. A stop request or a null result
// gives the same plain value as reaching the end, so callers cannot tell these cases apart from
// the result.
ValuePtr KQCompound::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    for (const auto& statement : statementList_) {
        if (aborted(stack)) break;
        const ValuePtr v = statement->execute(stack, asReference);
        if (!v) break;
        // A return passes up as the same object, because it carries the function's result and the
        // flag that each enclosing node tests.
        if (v->returnFlag()) return v;
        // A break travels outwards until a loop takes it. In a loop body { if (x) { break; } y; }
        // it leaves the inner block, the if and the outer block, so y is skipped.
        if (v->isBreakValue()) return makeValue(KQValue::breakValue());
    }
    return makeValue(KQValue());
}

// ---- statement ------------------------------------------------------------------------

KQStatement::KQStatement(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::move(symbols), enclosing, iterateLevel) {}

KQStatement::~KQStatement() = default;

// statement -> compound | if | while | repeat | 'break' ';' | 'return' [ expr ] ';' | expr ';'
bool KQStatement::parse() {
    // The guard is a named local so that it lasts until parse() returns and covers the statements
    // nested inside this one.
    const ParseNesting nesting(*parser_);
    if (!nesting.ok()) return false;
    token_ = parser_->token();
    line_ = parser_->line();
    if (token_ == tok::kLBrace) {
        op_ = opmark::kBlock;
        compound_ = std::make_unique<KQCompound>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        if (compound_->parse()) return true;
        // A child that fails to parse is dropped, and execute() tests for the null pointer before
        // using it.
        compound_.reset();
        return false;
    }
    if (tok::isStatementKeyword(token_)) return parseKeyword();
    // Zero marks a plain expression statement, which execute() handles in its default case.
    op_ = 0;
    expression_ = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!expression_->parse()) {
        expression_.reset();
        return false;
    }
    return expectSemicolon();
}

// On success the parser stands on the first token after the statement, where the next one begins.
bool KQStatement::expectSemicolon() {
    if (parser_->token() == tok::kSemicolon) {
        parser_->nextToken();
        return true;
    }
    parser_->setError(
        format("missing semicolon, encountered %s instead", parser_->tokenType(parser_->token()).c_str()),
        true);
    return false;
}

// Relies on token_ as set by parse(). The op_ chosen here is what execute() later switches on.
bool KQStatement::parseKeyword() {
    switch (token_) {
        case tok::kIf:
            op_ = tok::kIf;
            ifStatement_ =
                std::make_unique<KQSelection>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
            if (ifStatement_->parse()) return true;
            ifStatement_.reset();
            return false;
        // Both kinds of loop are built one level deeper, while blocks and ifs pass their level on
        // unchanged. A break within an if within a loop therefore still sees a level above zero.
        case tok::kWhile:
            op_ = tok::kWhile;
            whileStatement_ =
                std::make_unique<KQIterate>(*parser_, symbols_, enclosingFunction_, iterateLevel_ + 1);
            if (whileStatement_->parse()) return true;
            whileStatement_.reset();
            return false;
        case tok::kRepeat:
            op_ = tok::kRepeat;
            repeatStatement_ =
                std::make_unique<KQRepeat>(*parser_, symbols_, enclosingFunction_, iterateLevel_ + 1);
            if (repeatStatement_->parse()) return true;
            repeatStatement_.reset();
            return false;
        case tok::kBreak:
            // Level zero means that no loop encloses this statement. As this is settled while
            // parsing, execute() can hand out a break value without checking for a loop.
            if (iterateLevel_ == 0) {
                parser_->setError("'break' statement is only allowed inside a while block", true);
                return false;
            }
            op_ = tok::kBreak;
            parser_->nextToken();
            return expectSemicolon();
        case tok::kReturn:
            return parseReturn();
        default:
            parser_->setError("bad syntax?", true);
            return false;
    }
}

bool KQStatement::parseReturn() {
    op_ = tok::kReturn;
    parser_->nextToken();
    TypeCode kind = enclosingFunction_ ? enclosingFunction_->type() : type::kVoid;
    // Model and control blocks count as void, as does a return with no enclosing function, so a
    // returned value is reported as an error in all three.
    if (kind == type::kModel || kind == type::kControl) kind = type::kVoid;
    if (parser_->token() == tok::kSemicolon) {
        // The error is recorded but the statement still counts as parsed, so the enclosing block
        // goes on to the statements after it.
        if (kind != type::kVoid)
            parser_->setError("return statement of a non-void function requires a value.", true);
        parser_->nextToken();
        return true;
    }
    expression_ = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!expression_->parse()) {
        expression_.reset();
        return false;
    }
    if (kind == type::kVoid) {
        parser_->setError("returning a value in a void function.", true);
    } else {
        // Mapping real to int makes the two interchangeable: an int expression in a real function
        // compares int with int and is accepted. Other types must match exactly.
        const auto numeric = [](TypeCode t) { return t == type::kReal ? type::kInt : t; };
        if (numeric(kind) != numeric(expression_->type())) {
            parser_->setError("returning a value that is incompatible with function type.", false);
        }
    }
    return expectSemicolon();
}

// Dispatches on the op_ set while parsing. Results matter to the enclosing block in three ways: a
// return flag or a break value is passed outwards, and null ends the block.
ValuePtr KQStatement::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    switch (op_) {
        case tok::kIf:
            return ifStatement_ ? ifStatement_->execute(stack, asReference)
                                : makeValue(KQValue::valueWithInt(0));
        case tok::kWhile:
            return whileStatement_ ? whileStatement_->execute(stack, asReference)
                                   : makeValue(KQValue::valueWithInt(0));
        case tok::kRepeat:
            return repeatStatement_ ? repeatStatement_->execute(stack, asReference)
                                    : makeValue(KQValue::valueWithInt(0));
        case tok::kBreak:
            return makeValue(KQValue::breakValue());
        case opmark::kBlock:
            return compound_ ? compound_->execute(stack, asReference) : makeValue(KQValue());
        case tok::kReturn: {
            ValuePtr result = makeValue(KQValue::valueWithInt(0));
            if (expression_) {
                const ValuePtr v = expression_->execute(stack, asReference);
                // The return flag is set on a new value rather than on the expression's own
                // result, which other holders of the pointer may share. A return without an
                // expression yields the integer 0, and an expression that gives null yields an
                // empty value.
                result = makeValue(v ? KQValue::valueWithValue(*v) : KQValue());
            }
            result->setReturnFlag(true);
            return result;
        }
        default:
            return expression_ ? expression_->execute(stack, asReference) : nullptr;
    }
}

// ---- if -------------------------------------------------------------------------------

KQSelection::KQSelection(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::move(symbols), enclosing, iterateLevel) {}

KQSelection::~KQSelection() = default;

// if -> 'if' '(' expr ')' statement [ 'else' statement ]
bool KQSelection::parse() {
    // Called with the parser still on 'if'. The line is noted before any token is read, so a
    // condition spread over several lines is still placed where the statement starts.
    line_ = parser_->line();
    if (parser_->nextToken() != tok::kLParen) {
        parser_->setError("left parenthesis expected after 'if'", true);
        return false;
    }
    parser_->nextToken();
    expr_ = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!expr_->parse()) return false;
    if (parser_->token() != tok::kRParen) {
        parser_->setError("right parenthesis expected after expression in 'if'", true);
        return false;
    }
    parser_->nextToken();
    ifClause_ = std::make_unique<KQStatement>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!ifClause_->parse()) return false;
    // The innermost if looks for 'else' first, so it belongs to the nearest one: in if (a) if (b)
    // x; else y; the y runs when a holds and b does not.
    if (parser_->token() == tok::kElse) {
        parser_->nextToken();
        elseClause_ = std::make_unique<KQStatement>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        if (!elseClause_->parse()) return false;
    }
    return true;
}

ValuePtr KQSelection::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    const bool holds = intView(expr_->execute(stack, asReference)) != 0;
    // Without an else part the false case selects a null pointer, so nothing runs and the result
    // is 0.
    const std::unique_ptr<KQStatement>& clause = holds ? ifClause_ : elseClause_;
    if (clause) {
        const ValuePtr v = clause->execute(stack, asReference);
        // A null from the clause is not passed on. The if then yields 1 or 0 as usual, and the
        // enclosing block carries on.
        if (v && v->returnFlag()) return v;
        if (v && v->isBreakValue()) return makeValue(KQValue::breakValue());
    }
    return makeValue(KQValue::valueWithInt(holds ? 1 : 0));
}

// ---- loops ----------------------------------------------------------------------------

KQIterate::KQIterate(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::move(symbols), enclosing, iterateLevel) {}

KQIterate::~KQIterate() = default;

// Parses both while and repeat, which differ only in the keyword named in the messages. A failure
// may leave the condition set without a body, but KQStatement then drops the whole loop.
bool KQIterate::parseLoop(const char* keyword) {
    line_ = parser_->line();
    if (parser_->nextToken() != tok::kLParen) {
        parser_->setError(format("left parenthesis expected after '%s'", keyword), true);
        return false;
    }
    parser_->nextToken();
    expr_ = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!expr_->parse()) return false;
    if (parser_->token() != tok::kRParen) {
        parser_->setError(format("right parenthesis expected after expression in '%s'", keyword), true);
        return false;
    }
    parser_->nextToken();
    whileClause_ = std::make_unique<KQStatement>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    return whileClause_->parse();
}

// while -> 'while' '(' expr ')' statement
bool KQIterate::parse() { return parseLoop("while"); }

// The condition is evaluated before every pass, so a loop whose condition starts at zero never
// runs its body.
ValuePtr KQIterate::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!expr_ || !whileClause_) return makeValue(KQValue());
    while (intView(expr_->execute(stack, asReference)) != 0) {
        const ValuePtr v = whileClause_->execute(stack, asReference);
        if (v && v->returnFlag()) return v;
        // The break ends here. The loop returns a plain value, so a loop around this one keeps
        // running.
        if (v && v->isBreakValue()) break;
        // A block stopped by the abort flag returns a plain value that looks like normal
        // completion. Without this test a loop such as while (1) would start its body again and
        // again and never stop.
        if (aborted(stack)) break;
    }
    return makeValue(KQValue());
}

// repeat -> 'repeat' '(' expr ')' statement
bool KQRepeat::parse() { return parseLoop("repeat"); }

// The count is evaluated once, before the first pass, so changes made by the body do not affect
// it: with n at 3, repeat (n) runs three times even if the body sets n to 10. A zero or negative
// count runs nothing.
ValuePtr KQRepeat::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!expr_ || !whileClause_) return makeValue(KQValue());
    const std::int64_t n = intView(expr_->execute(stack, asReference));
    for (std::int64_t i = 0; i < n; ++i) {
        const ValuePtr v = whileClause_->execute(stack, asReference);
        // A return leaves all remaining passes undone and goes up with its value, whereas a break
        // only ends this loop.
        if (v && v->returnFlag()) return v;
        if (v && v->isBreakValue()) break;
        if (aborted(stack)) break;
    }
    return makeValue(KQValue());
}

}  // namespace kq
