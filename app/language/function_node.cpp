// Function definitions, argument binding and call frames (see function_node.hpp).

#include "language/function_node.hpp"

#include <cstdio>

#include "language/text_format.hpp"

namespace kq {

// Compiles one function definition and runs its calls. The constructor takes the name, settles any
// forward reference and makes the function's own symbol table; parse() then reads the header and
// body into that table. A call binds its arguments with executeInitArguments(), which runs the
// body. Arguments and locals are single symbols shared by all calls of the function, so their
// values are copied out with saveStackFrame() and put back with restoreStackFrame() when calls
// overlap.
KQFunction::KQFunction(KQParser& parser, TypeCode type, const Scope& globals, std::int64_t iterateLevel)
    : KQNode(parser, globals, nullptr, iterateLevel) {
    type_ = type;
    // For the two keywords the token itself identifies the function, so the name is given
    // literally rather than taken from the token's text.
    functionName_ = parser.token() == type::kModel     ? "model"
                    : parser.token() == type::kControl ? "control"
                                                       : parser.tokenString();
    const std::string name = functionName_;
    if (const SymbolPtr existing = globals->containsIdent(name)) {
        // An earlier forward entry is not a duplicate. It is pointed at this node, so calls
        // compiled against it reach this body, and this node's own object takes the suffixed name
        // to keep the two apart.
        if (existing->symClass() == symclass::kUserFunction && existing->isForwardReference()) {
            forwardReference_ = std::static_pointer_cast<KQFunctionObject>(existing);
            functionName_ += "_FORWARD_";
            forwardReference_->setFunction(this);
        } else {
            parser.setError(format("function name '%s' previously defined", name.c_str()), false);
            valid_ = false;
            // Leaves functionObject_ null and the token still on the name. parse() uses that
            // object, so valid_ has to be checked before parse() is called.
            return;
        }
    }
    // Compares the plain name, since functionName_ may carry the forward suffix by now.
    isModel_ = name == "model";
    isControl_ = name == "control";
    symbols_ = std::make_shared<KQSymbolTable>(*globals, &parser);
    if (isControl_) addControlExtras();
    functionObject_ = std::make_shared<KQFunctionObject>(functionName_, type_);
    symbols_->addFunctionObject(functionObject_);
    // Moves from the name to the token after it, where declarationList() expects the '('.
    token_ = parser.nextToken();
}

KQFunction::~KQFunction() {
    // Calls compiled against the forward name must not reach a node that is gone.
    if (forwardReference_ && forwardReference_->function() == this) forwardReference_->setFunction(nullptr);
    // The comparison with this keeps a symbol that meanwhile points at another node untouched.
    if (functionObject_ && functionObject_->function() == this) functionObject_->setFunction(nullptr);
}

// Enters these names into this function's own table, so they are added for control() and not for
// other functions. The variables start at 0.0.
void KQFunction::addControlExtras() {
    for (const char* name : {"directivity", "maxGain", "averageGain", "efficiency", "azimuthAngleAtMaxGain",
                             "elevationAngleAtMaxGain", "frontToBackRatio", "frontToRearRatio"}) {
        symbols_->addObject(KQObject::initWithRealVariable(name, 0.0));
    }
    // A list of argument types ends with a 0: one int is {kInt, 0}, and no arguments is just {0}.
    const std::int16_t oneInt[] = {type::kInt, 0};
    const std::int16_t none[] = {0};
    for (const char* name :
         {"vswr", "feedpointImpedanceReal", "feedpointImpedanceImaginary", "feedpointVoltageReal",
          "feedpointVoltageImaginary", "feedpointCurrentReal", "feedpointCurrentImaginary"}) {
        symbols_->addObject(std::make_shared<KQFunctionObject>(name, type::kReal, name, oneInt));
    }
    symbols_->addObject(std::make_shared<KQFunctionObject>("runModel", type::kInt, "runModel", none));
}

// function -> model '(' STRING ')' compound | control '(' ')' compound
//           | TYPE NAME '(' [ argument { ',' argument } ] ')' compound
bool KQFunction::parse() {
    line_ = parser_->line();
    if (!declarationList()) return false;
    // Set only after the body has parsed, so a failed definition is not reachable through its own
    // object. A forward object was already linked in the constructor.
    functionObject_->setFunction(this);
    return true;
}

// Reads one of three header shapes, then the body. Each expects the current token to be the '('
// and leaves it just past the ')' for parseBody().
bool KQFunction::declarationList() {
    const auto fail = [this](const std::string& message) {
        parser_->setError(message, true);
        return false;
    };
    const tok::Code t = parser_->token();
    if (isModel_) {
        if (t != tok::kLParen)
            return fail(format("left parenthesis expected after keyword 'model', saw token %lx",
                               static_cast<unsigned long>(t)));
        const tok::Code name = parser_->nextToken();
        if (name == tok::kUnterminatedString) return false;
        if (name != tok::kString) return fail("expecting name for 'model' in double quotes");
        // Copied before the parser moves on, because tokenString() belongs to the current token.
        modelName_ = parser_->tokenString();
        if (parser_->nextToken() != tok::kRParen) return fail("right parenthesis expected after model name");
        parser_->nextToken();
        return parseBody();
    }
    if (isControl_) {
        if (t != tok::kLParen)
            return fail(format("control block expects a '()' after it, saw token %lx instead",
                               static_cast<unsigned long>(t)));
        const tok::Code close = parser_->nextToken();
        if (close != tok::kRParen) {
            return fail(format("control block expects a '()' after it, but saw token %lx instead",
                               static_cast<unsigned long>(close)));
        }
        parser_->nextToken();
        return parseBody();
    }
    if (t != tok::kLParen) {
        return fail(format(
            "function definition expects an argument list between parentheses, but saw token %lx instead",
            static_cast<unsigned long>(t)));
    }
    if (!parseArguments()) return false;
    return parseBody();
}

// arguments -> [ TYPE ['*'] NAME { ',' TYPE ['*'] NAME } ] ')'
bool KQFunction::parseArguments() {
    arguments_.clear();
    if (parser_->nextToken() == tok::kRParen) {
        parser_->nextToken();
        return true;
    }
    for (;;) {
        const tok::Code t = parser_->token();
        // The type keywords' token codes are the type codes themselves, which is why t can be
        // passed straight on as the argument's type below.
        const bool accepted = t == type::kInt || t == type::kReal || t == type::kElement ||
                              t == type::kVector || t == type::kTransform || t == type::kCoax;
        if (!accepted) {
            parser_->setError(
                "missing type declaration for argument variable (should be int, real or element)", true);
            return false;
        }
        tok::Code n = parser_->nextToken();
        const bool byReference = n == tok::kStar;
        if (byReference) n = parser_->nextToken();
        if (n != tok::kIdentifier) {
            parser_->setError(format("bad identifier in argument list: %ld", static_cast<long>(n)), true);
            return false;
        }
        // The name may refer to the parser's own text, so the symbol is made from it before
        // nextToken() is called again.
        const std::string& name = parser_->tokenString();
        SymbolPtr argument =
            byReference ? KQObject::initWithPointer(name, t) : KQObject::initWithVariable(name, t);
        // The order of arguments_ is the order of declaration; call binding and saved frames both
        // go by this position.
        arguments_.push_back(symbols_->addObject(argument));
        const tok::Code next = parser_->nextToken();
        if (next == tok::kComma) {
            parser_->nextToken();
            // The next round demands a type again, so a comma directly before the ')' is refused.
            continue;
        }
        if (next == tok::kRParen) {
            parser_->nextToken();
            return true;
        }
        parser_->setError("expect arguments that are separated by commas", true);
        return false;
    }
}

bool KQFunction::parseBody() {
    if (parser_->token() != tok::kLBrace) {
        parser_->setError("left brace expected for function body", true);
        return false;
    }
    // The body gets the table that holds the arguments, so its statements can find them by name.
    body_ = std::make_unique<KQCompound>(*parser_, symbols_, this, 0);
    if (!body_->parse()) return false;
    const KQStatement* last = body_->lastOp();
    // A function with a value must end in a return; the check looks at the last operation only and
    // does not follow the paths through the body. Void functions, model and control are exempt.
    const bool needsValue = type_ != type::kVoid && type_ != type::kModel && type_ != type::kControl;
    if (needsValue && (last == nullptr || last->op() != tok::kReturn)) {
        parser_->setErrorInPreviousLine("missing return statement", false);
        return false;
    }
    return true;
}

ValuePtr KQFunction::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    return body_ ? body_->execute(stack, asReference) : nullptr;
}

// Binds by position, then runs the body. With three values for two arguments the third is dropped
// after the message; with too few, the remaining arguments keep what they held before.
ValuePtr KQFunction::executeInitArguments(RuntimeStack& stack, const ArgList& args) {
    std::size_t n = args.size();
    if (arguments_.size() < n) {
        std::fprintf(stderr, "Internal error: function called with incorrect arguments?\n");
        n = arguments_.size();
    }
    for (std::size_t i = 0; i < n; ++i) arguments_[i]->put(args[i], stack, line_);
    return execute(stack, false);
}

// Copies the arguments first and the locals after them, an order restoreStackFrame() relies on. A
// function with neither gives no frame at all.
std::optional<KQFunction::Frame> KQFunction::saveStackFrame() const {
    const std::vector<SymbolPtr> noLocals;
    const std::vector<SymbolPtr>& locals = body_ ? body_->localVariables() : noLocals;
    if (arguments_.empty() && locals.empty()) return std::nullopt;
    Frame frame;
    frame.reserve(arguments_.size() + locals.size());
    for (const SymbolPtr& a : arguments_) frame.push_back(KQBasicValue::basicValueWithValue(*a->value()));
    for (const SymbolPtr& l : locals) frame.push_back(KQBasicValue::basicValueWithValue(*l->value()));
    return frame;
}

// Walks the same order with one running index: with 2 arguments and 3 locals, entries 0 and 1 go
// to the arguments and 2 to 4 to the locals. Symbols beyond the end of the frame are left alone,
// and no frame means nothing to do.
void KQFunction::restoreStackFrame(const std::optional<Frame>& frame) const {
    if (!frame) return;
    const std::vector<SymbolPtr> noLocals;
    const std::vector<SymbolPtr>& locals = body_ ? body_->localVariables() : noLocals;
    std::size_t i = 0;
    for (const SymbolPtr& a : arguments_) {
        if (i < frame->size()) a->value()->setFromBasicValue((*frame)[i]);
        ++i;
    }
    for (const SymbolPtr& l : locals) {
        if (i < frame->size()) l->value()->setFromBasicValue((*frame)[i]);
        ++i;
    }
}

namespace {

// Counts the value itself plus everything nested in it, so an array of 3 plain elements counts 4.
std::size_t countValues(const KQBasicValue& v) {
    std::size_t n = 1;
    if (v.elements) {
        for (const KQBasicValue& e : *v.elements) n += countValues(e);
    }
    return n;
}

}  // namespace

// Measures a frame by the values it really holds, not by its entries: one int and an array of 3
// make 1 + 4 = 5. No frame counts 0.
std::size_t KQFunction::frameSize(const std::optional<Frame>& frame) {
    std::size_t n = 0;
    if (frame) {
        for (const KQBasicValue& v : *frame) n += countValues(v);
    }
    return n;
}

}  // namespace kq
