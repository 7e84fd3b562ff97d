// Names, constants, parentheses, array elements and calls (see primary_nodes.hpp).

#include "language/primary_nodes.hpp"

#include <cstdio>

#include "language/expression_nodes.hpp"
#include "language/function_node.hpp"
#include "language/text_format.hpp"

namespace kq {

// ---- primary --------------------------------------------------------------------------

KQPrimary::KQPrimary(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::move(symbols), enclosing, iterateLevel) {
    nodeType_ = "Primary";
}

KQPrimary::~KQPrimary() = default;

// primary -> NAME | INT | REAL | STRING | '(' expr ')'
bool KQPrimary::parse() {
    // Taken before the parser moves on; line_ is handed to the symbol's get and put at run time.
    token_ = parser_->token();
    line_ = parser_->line();
    switch (token_) {
        case tok::kLParen: {
            parser_->nextToken();
            // The inner expression gets the same scope, enclosing function and iterate level, so
            // names mean the same inside the parentheses as outside.
            expression_ =
                std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
            if (!expression_->parse()) {
                parser_->setError("syntax error inside parenthesis", true);
                return false;
            }
            if (parser_->token() != tok::kRParen) {
                parser_->setError("missing right parenthesis", true);
                return false;
            }
            op_ = opmark::kParenthesis;
            // The parentheses take over both properties of their content, so a bracketed variable
            // still counts as an lvalue and keeps its type.
            lvalue_ = expression_->lvalue();
            type_ = expression_->type();
            parser_->nextToken();
            return true;
        }
        case tok::kIdentifier:
            op_ = tok::kIdentifier;
            kqObject_ = symbols_->containsIdent(parser_->tokenString());
            if (!kqObject_) {
                // An undeclared name is reported without a flush and the parse still succeeds, so
                // the rest of the line is checked too. kqObject_ stays null, which the other
                // methods test for.
                parser_->setError(format("error: undeclared symbol '%s'", parser_->tokenString().c_str()),
                                  false);
            } else {
                type_ = kqObject_->type();
            }
            // Set for function names as well; KQPostfix turns it off once it has parsed a call.
            lvalue_ = true;
            parser_->nextToken();
            return true;
        case tok::kIntConstant:
            op_ = token_;
            // Copied into the node, because the parser holds only the value of its latest
            // constant.
            intVal_ = parser_->tokenInt();
            type_ = type::kInt;
            parser_->nextToken();
            return true;
        case tok::kRealConstant:
            op_ = token_;
            realVal_ = parser_->tokenReal();
            type_ = type::kReal;
            parser_->nextToken();
            return true;
        case tok::kString:
            op_ = token_;
            // Built once while parsing; execute passes the shared pointer on at each run.
            stringVal_ = std::make_shared<const std::string>(parser_->tokenString());
            type_ = type::kString;
            parser_->nextToken();
            return true;
        default:
            op_ = 0;
            // The description is built before setError runs, and it has to be: the flush reads new
            // tokens and would change the text it is taken from.
            parser_->setError(format("syntax error - unrecognized %s in primary expression ",
                                     parser_->tokenType(token_).c_str()),
                              true);
            return false;
    }
}

// asReference matters only for parentheses, which hand it to the inner expression; names and
// constants answer a value either way. The answer can be null, so callers have to test it.
ValuePtr KQPrimary::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    switch (op_) {
        case tok::kIdentifier:
            // Null when parse found no declaration for the name.
            if (!kqObject_) {
                runtimeMessage("Internal error: symbol disappeared during the execution phase?");
                return makeValue(KQValue());
            }
            return kqObject_->get(stack, line_);
        case tok::kIntConstant:
            return makeValue(KQValue::valueWithInt(intVal_));
        case tok::kRealConstant:
            return makeValue(KQValue::valueWithDouble(realVal_));
        case tok::kString:
            return makeValue(KQValue::valueWithString(stringVal_));
        case opmark::kParenthesis:
            // Parentheses deepen the evaluation without a call: the stack is checked here too.
            if (stackExhausted(stack)) return makeValue(KQValue());
            return expression_ ? expression_->execute(stack, asReference) : nullptr;
        default:
            std::printf("primary execute: op %lx\n", static_cast<unsigned long>(op_));
            return nullptr;
    }
}

std::string KQPrimary::symbolName() const { return kqObject_ ? kqObject_->name() : "unknown"; }

ValuePtr KQPrimary::step(RuntimeStack& stack, bool up) {
    stack_ = &stack;
    // Only a declared name can be stepped; anything else answers an empty value and changes
    // nothing.
    if (op_ != tok::kIdentifier || !kqObject_) return makeValue(KQValue());
    const ValuePtr current = kqObject_->get(stack, line_);
    // Both arms of the conditional end in a temporary, which the const reference keeps alive until
    // the method returns. v is therefore a copy, or an empty value if nothing was stored, and the
    // put below cannot alter it.
    const KQValue& v = current ? *current : KQValue();
    kqObject_->put(up ? KQValue::valueWithIncrementValue(v) : KQValue::valueWithDecrementValue(v), stack,
                   line_);
    // Read back after the put, so the answer is the value after the change.
    return kqObject_->value();
}

ValuePtr KQPrimary::incrementValue(RuntimeStack& stack) { return step(stack, true); }
ValuePtr KQPrimary::decrementValue(RuntimeStack& stack) { return step(stack, false); }

// ---- postfix --------------------------------------------------------------------------

KQPostfix::KQPostfix(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::move(symbols), enclosing, iterateLevel) {
    nodeType_ = "Postfix";
}

KQPostfix::~KQPostfix() = default;

// postfix -> primary [ '(' args ')' | '[' expr ']' ]
bool KQPostfix::parse() {
    // Zero stands for a bare primary without a suffix; execute, releaseOperand and kqObject all
    // depend on it.
    op_ = 0;
    token_ = parser_->token();
    line_ = parser_->line();
    primary_ = std::make_unique<KQPrimary>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!primary_->parse()) return false;
    // May be null, for instance for an undeclared name, so both branches below test it.
    const SymbolPtr& symbol = primary_->symbol();
    // At most one suffix is taken. In "a[1][2]" the second left bracket stays the current token
    // for the caller.
    if (parser_->token() == tok::kLBracket) {
        op_ = opmark::kArrayElement;
        parser_->nextToken();
        arrayIndex_ = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        if (!arrayIndex_->parse()) return false;
        // Checks the declared type of the expression; getArrayReference tests the actual value
        // again at run time.
        if (arrayIndex_->type() != type::kInt) {
            parser_->setError("syntax error: array index needs to be an integer", true);
            return false;
        }
        if (parser_->token() != tok::kRBracket) {
            parser_->setError("syntax error: closing bracket for array index not found?", true);
            return false;
        }
        parser_->nextToken();
        // Without a symbol the name was already reported as undeclared or is no plain name, so the
        // element just gets no defined type and the parse goes on.
        type_ = symbol ? symbol->arrayType() : type::kUndefined;
        lvalue_ = isVariableType(type_);
        return true;
    }
    if (parser_->token() == tok::kLParen) {
        if (!symbol || !symbol->isFunction()) {
            parser_->setError("syntax error: function call being made to a non-function", true);
            return false;
        }
        op_ = opmark::kCall;
        if (!parseArguments()) return false;
        // The cast relies on the isFunction() test above.
        const auto* function = static_cast<const KQFunctionObject*>(symbol.get());
        const auto& prototypes = function->argPrototypes();
        // kAny in the first slot means that the function takes any argument list, so the count is
        // not checked.
        if (prototypes[0] != type::kAny) {
            // The prototypes end at the first zero, or at the limit if there is none. With kInt, 0
            // the function expects one argument, so "f(1, 2)" is refused. Only the number is
            // compared here, not the types.
            std::size_t expected = 0;
            while (expected < KQFunctionObject::kMaxArguments && prototypes[expected] != 0) ++expected;
            if (arguments_.size() != expected) {
                parser_->setError(format("function '%s' is called with incorrect number of arguments",
                                         symbol->name().c_str()),
                                  true);
                return false;
            }
        }
        // call() chooses how to evaluate the function by this type.
        type_ = symbol->type();
        lvalue_ = false;
        return true;
    }
    lvalue_ = primary_->lvalue();
    type_ = primary_->type();
    return true;
}

// args -> [ expr { ',' expr } [ ',' ] ]
bool KQPostfix::parseArguments() {
    arguments_.clear();
    for (;;) {
        // Steps over the left parenthesis in the first round and over a comma in later ones.
        // Testing for the right parenthesis straight after it accepts both "()" and a trailing
        // comma: "(1, 2,)" gives two arguments.
        if (parser_->nextToken() == tok::kRParen) break;
        auto argument = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        if (!argument->parse()) {
            parser_->setError("syntax error in error list", true);
            arguments_.clear();
            return false;
        }
        arguments_.push_back(std::move(argument));
        if (parser_->token() == tok::kComma) continue;
        if (parser_->token() == tok::kRParen) break;
        parser_->setError(format("syntax error in argument list of function, token = %s",
                                 parser_->tokenType(parser_->token()).c_str()),
                          true);
        return false;
    }
    // Both ways out of the loop stand on the right parenthesis, which is passed here.
    parser_->nextToken();
    return true;
}

// Gives the primary away so that a caller can do without this wrapper. Afterwards this node is
// empty: execute answers an empty value and symbolName "unknown". With a suffix nothing is moved
// and the answer is null.
std::unique_ptr<KQNode> KQPostfix::releaseOperand() {
    if (op_ != 0 || !primary_) return nullptr;
    return std::move(primary_);
}

// An array element or a call has no single symbol known at parse time, so the answer is null for
// those.
SymbolPtr KQPostfix::kqObject() const { return op_ == 0 && primary_ ? primary_->kqObject() : nullptr; }

std::string KQPostfix::symbolName() const { return primary_ ? primary_->symbolName() : "unknown"; }

SymbolPtr KQPostfix::getArrayReference(RuntimeStack& stack) {
    const ValuePtr array = primary_->execute(stack, true);
    const ValuePtr index = arrayIndex_->execute(stack, false);
    // Null covers an undefined array or index and an index that is not an integer; execute turns
    // it into an empty value.
    if (!array || !array->array() || !index || index->type() != type::kInt) return nullptr;
    const std::int64_t n = index->integerValue();
    const std::size_t dimension = array->arrayDimension();
    // The sign is tested first, so the unsigned cast sees no negative number. With dimension 3 the
    // indexes 0 to 2 pass, while 3 or -1 posts the message and falls back to element 0.
    if (n < 0 || static_cast<std::uint64_t>(n) >= dimension) {
        stack.postErrorMessage(
            format("The array '%s' is deferenced with an out of bounds index %ld. Using array[0].",
                   primary_->symbolName().c_str(), static_cast<long>(n)));
        // An array without elements has no element 0 to fall back on.
        return dimension == 0 ? nullptr : array->elementAtIndex(0);
    }
    return array->elementAtIndex(static_cast<std::size_t>(n));
}

ValuePtr KQPostfix::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    switch (op_) {
        case 0:
            return primary_ ? primary_->execute(stack, asReference) : makeValue(KQValue());
        case opmark::kArrayElement:
            nsObject_ = getArrayReference(stack);
            if (!nsObject_) return makeValue(KQValue());
            // Wraps the element's symbol instead of its value, so that the receiver can reach the
            // element itself.
            if (asReference) return makeValue(KQValue::valueWithKQObject(nsObject_));
            return nsObject_->value() ? nsObject_->value() : makeValue(KQValue());
        case opmark::kCall:
            return call(stack);
        default:
            std::printf("KQPostFix evaluate needs to implement op %lx\n", static_cast<unsigned long>(op_));
            return makeValue(KQValue());
    }
}

namespace {

// Positions count from 1, so callers add one to an index.
std::string ordinal(std::size_t position) {
    switch (position) {
        case 1:
            return "first";
        case 2:
            return "2nd";
        case 3:
            return "3rd";
        default:
            return format("%ldth", static_cast<long>(position));
    }
}

// The eight result variables of control(), in the order the results are read back.
struct ResultVariable {
    const char* name;
    double resetValue;
    // A pointer to member lets one loop copy the results: info->*(r.field) picks the field that
    // belongs to the name.
    double QIRInformation::*field;
};
// The same table drives the reset before a run and the read-back after it, so a new entry takes
// part in both. The names are looked up in the scope as written here.
constexpr ResultVariable kResultVariables[] = {
    {"directivity", 0.0, &QIRInformation::directivity},
    {"efficiency", 100.0, &QIRInformation::efficiency},
    {"maxGain", 0.0, &QIRInformation::maxGain},
    {"averageGain", 0.0, &QIRInformation::averageGain},
    {"azimuthAngleAtMaxGain", 0.0, &QIRInformation::azimuthAngleAtMaxGain},
    {"elevationAngleAtMaxGain", 0.0, &QIRInformation::elevationAngleAtMaxGain},
    {"frontToBackRatio", 0.0, &QIRInformation::frontToBackRatio},
    {"frontToRearRatio", 0.0, &QIRInformation::frontToRearRatio},
};

}  // namespace

// Runs in a fixed order: evaluate the arguments, count the call, save the caller's frame, run the
// function, then restore and release. A new early return has to give back whatever was taken up to
// that point.
ValuePtr KQPostfix::call(RuntimeStack& stack) {
    const SymbolPtr& symbol = primary_ ? primary_->symbol() : nullptr;
    if (!symbol || !symbol->isFunction()) {
        runtimeMessage(format("Internal error -- trying to call '%s' as a function",
                              symbol ? symbol->name().c_str() : "unknown"));
        return makeValue(KQValue());
    }
    auto& function = static_cast<KQFunctionObject&>(*symbol);

    // Each argument is copied as it is evaluated: binding one parameter can then never
    // change the value bound to another.
    ArgList args;
    args.reserve(arguments_.size());
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        const ValuePtr v = arguments_[i]->execute(stack, false);
        // An undefined argument is reported and replaced by integer 0, so the call goes on and the
        // later arguments keep their positions.
        if (!v) {
            stack.postErrorMessage(
                format("The value of the %s argument that is passed into function '%s' at line "
                       "%ld has not been previously defined.",
                       ordinal(i + 1).c_str(), function.name().c_str(), static_cast<long>(line_)));
            args.push_back(KQValue::valueWithInt(0));
        } else {
            args.push_back(KQValue::valueWithValue(*v));
        }
    }

    const bool runModel = type_ == type::kInt && function.isRunModelFunction();
    if (runModel) {
        // Resetting first means that a run which fails or yields no results leaves these values,
        // not those of an earlier run. It also comes before the frame is saved, so the frame
        // cannot bring older values back.
        for (const ResultVariable& r : kResultVariables) symbols_->setDouble(r.resetValue, r.name);
    }
    // Types that cannot be evaluated leave here, before any counter is touched, so nothing has to
    // be released. It also leaves coaxtype as the only type for the default of the second switch.
    switch (type_) {
        case type::kInt:
        case type::kReal:
        case type::kElement:
        case type::kVector:
        case type::kTransform:
        case type::kVoid:
        case type::kCard:
        case type::kCoax:
            break;
        default:
            return makeValue(KQValue());
    }

    const bool userFunction = function.symClass() == symclass::kUserFunction;
    // Asked before enterCall, so this return has no call to give back.
    if (userFunction && stackExhausted(stack)) return makeValue(KQValue());
    if (userFunction && !stack.enterCall()) {
        runtimeMessage(format("function calls nested too deeply (more than %d) calling '%s'",
                              RuntimeStack::kMaxCallDepth, function.name().c_str()));
        // The abort is set on the system because an empty value alone would let the program run
        // on. The stack may have no system, hence the test.
        if (const std::shared_ptr<KQSystem> system = stack.system()) system->setAbort();
        return makeValue(KQValue());
    }
    // Saved after the arguments were evaluated, so changes they made to the caller's variables are
    // part of the frame and survive the restore. Outside a function there is nothing to save.
    const std::optional<KQFunction::Frame> frame =
        enclosingFunction_ ? enclosingFunction_->saveStackFrame() : std::nullopt;
    // Kept in a variable so that the release below gives back exactly the amount reserved.
    const std::size_t framed = KQFunction::frameSize(frame);
    if (!stack.reserveFramedValues(framed)) {
        runtimeMessage(format("call frames too large (more than %zu saved values) calling '%s'",
                              RuntimeStack::kMaxFramedValues, function.name().c_str()));
        if (const std::shared_ptr<KQSystem> system = stack.system()) system->setAbort();
        // The call was counted above but will not run, so its place is given back. The frame needs
        // no restore, as nothing has changed since it was saved.
        if (userFunction) stack.leaveCall();
        return makeValue(KQValue());
    }
    ValuePtr result;
    switch (type_) {
        case type::kInt:
            result = makeValue(KQValue::valueWithInt(function.evalFunctionAsInt(stack, args)));
            break;
        case type::kReal:
            result = makeValue(KQValue::valueWithDouble(function.evalFunctionAsReal(stack, args)));
            break;
        case type::kElement: {
            std::shared_ptr<KQElement> e = function.evalFunctionAsElement(stack, args);
            // Only a function whose function() is null appends its element here. An element handed
            // up by any other function is not entered a second time at this level. This has to
            // come before e is moved into the result.
            if (e && function.function() == nullptr) stack.appendGeometryElement(e);
            result = makeValue(KQValue::valueWithElement(std::move(e)));
            break;
        }
        case type::kVector: {
            const std::optional<KQVector> v = function.evalFunctionAsVector(stack, args);
            // A missing vector becomes an empty value that still carries the vector type;
            // transforms are treated the same way.
            result = makeValue(v ? KQValue::valueWithVector(*v) : KQValue(type::kVector));
            break;
        }
        case type::kTransform: {
            const std::optional<KQTransform> t = function.evalFunctionAsTransform(stack, args);
            result = makeValue(t ? KQValue::valueWithTransform(*t) : KQValue(type::kTransform));
            break;
        }
        case type::kVoid:
            function.evalFunctionAsVoid(stack, args);
            // Integer 0 stands in for the missing result, so callers never get null from a void
            // call.
            result = makeValue(KQValue::valueWithInt(0));
            break;
        case type::kCard: {
            const KQValue card = function.evalFunctionAsCard(stack, args);
            // The card goes into the geometry rather than to the caller, who gets 0 whether or not
            // there was an element.
            if (card.elementValue()) stack.appendGeometryElement(card.elementValue());
            result = makeValue(KQValue::valueWithInt(0));
            break;
        }
        default:  // coaxtype
            result = makeValue(KQValue::valueWithCoax(function.evalFunctionAsCoax(stack, args)));
            break;
    }
    // The function has finished, so the caller's variables come back before its reserved space and
    // the call count are released.
    if (enclosingFunction_) enclosingFunction_->restoreStackFrame(frame);
    stack.releaseFramedValues(framed);
    if (userFunction) stack.leaveCall();

    // Nonzero means that the run has results to fetch. This stands after the restore, which could
    // otherwise put the reset values back over them. With 0, no host or no results, the resets
    // stay: efficiency 100, the others 0.
    if (runModel && result->integerValue() != 0) {
        const std::shared_ptr<KQHost> host = stack.host();
        if (const QIRInformation* info = host ? host->qirResults() : nullptr) {
            for (const ResultVariable& r : kResultVariables) symbols_->setDouble(info->*(r.field), r.name);
        }
    }
    return result;
}

}  // namespace kq
