// Operator expressions: parsing with static types, and evaluation (see
// expression_nodes.hpp).

#include "language/expression_nodes.hpp"

#include <cmath>
#include <cstdio>

#include "language/integer_arithmetic.hpp"
#include "language/primary_nodes.hpp"
#include "language/text_format.hpp"

namespace kq {

namespace {

const KQValue& orUndefined(const ValuePtr& v) {
    static const KQValue undefined;
    return v ? *v : undefined;
}

bool holdsVector(const ValuePtr& v) { return v && v->type() == type::kVector; }

}  // namespace

// ---- assignment -----------------------------------------------------------------------

KQExpression::KQExpression(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::move(symbols), enclosing, iterateLevel) {
    nodeType_ = "Expression";
}

KQExpression::~KQExpression() = default;

// expr -> logicalor [ '=' expr ]
bool KQExpression::parse() {
    const ParseNesting nesting(*parser_);
    if (!nesting.ok()) return false;
    line_ = parser_->line();
    left_ = std::make_unique<KQLogicalOr>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!left_->parse()) return false;
    if (parser_->token() == tok::kAssign) return assignmentExpression();
    op_ = opmark::kPlainExpression;
    type_ = left_->type();
    lvalue_ = left_->lvalue();
    return true;
}

bool KQExpression::assignmentExpression() {
    if (!left_->lvalue()) {
        parser_->setError("syntax error: operation only legal with NSInteger or real variable)", true);
        return false;
    }
    op_ = tok::kAssign;
    parser_->nextToken();
    const std::size_t errorsBefore = parser_->errors().size();
    right_ = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!right_->parse()) return false;
    const bool rightReported = parser_->errors().size() > errorsBefore;
    const TypeCode l = left_->type();
    const TypeCode r = right_->type();
    const std::string name = left_->symbolName();
    auto refuse = [&](const char* message, bool pass2Only) {
        const std::string text = format(message, name.c_str());
        if (pass2Only) {
            parser_->setPass2Error(text, true);
        } else {
            parser_->setError(text, true);
        }
        return false;
    };
    switch (l) {
        case type::kInt:
        case type::kReal:
            if (!isScalarType(r)) return refuse("error: assigning a non-numerical value to '%s'", false);
            break;
        case type::kString:
            if (r != type::kString) return refuse("error: assigning a non-string value to '%s'", false);
            break;
        case type::kElement:
            if (r != type::kElement) return refuse("error: assigning a non-geometry element to '%s'", true);
            break;
        case type::kVector:
            // A right side without a valid type (v * t) is refused too, with the message
            // unless the right side reported its own, so the compile never ends early
            // without an error.
            if (r == type::kUndefined && rightReported) return false;
            if (r != type::kVector) {
                return refuse("error: assigning a value that is not a vector to variable '%s'", true);
            }
            break;
        case type::kTransform:
            if (r != type::kTransform) {
                return refuse("error: assigning a value that is not a transform to variable '%s'", true);
            }
            break;
        case type::kCoax:
            if (r != type::kCoax) {
                return refuse("error: assigning a variable/constant that is not a coaxtype to '%s'", true);
            }
            break;
        default:
            parser_->setError("error: type mismatch or improper assigment statement", true);
            return false;
    }
    type_ = l;
    return true;
}

ValuePtr KQExpression::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (op_ == opmark::kPlainExpression) return left_ ? left_->execute(stack, asReference) : nullptr;
    if (op_ != tok::kAssign) {
        std::printf("KQExpression -execute with unknown op type 0x%lx\n", static_cast<unsigned long>(op_));
        return nullptr;
    }
    const ValuePtr value = right_->execute(stack, false);
    if (!value) return nullptr;
    SymbolPtr target = left_->kqObject();
    if (!target) {
        if (const ValuePtr reference = left_->execute(stack, true)) target = reference->kqObject();
    }
    if (!target) {
        std::puts("compiler error, bad lval");
        return nullptr;
    }
    target->put(*value, stack, line_);
    return target->value();
}

// ---- binary levels --------------------------------------------------------------------

bool KQBinaryLevel::parse() {
    line_ = parser_->line();
    left_ = makeOperand();
    if (!left_->parse()) return false;
    if (!isOperator(parser_->token())) {
        op_ = passThroughOp();
        type_ = left_->type();
        lvalue_ = left_->lvalue();
        return true;
    }
    // Each operator after the first deepens the tree by one level on the left, so long
    // chains count against the nesting limit too.
    int links = 0;
    bool ok = true;
    for (;;) {
        op_ = parser_->token();
        parser_->nextToken();
        right_ = makeOperand();
        if (!right_->parse()) {
            ok = false;
            break;
        }
        type_ = resultType();
        lvalue_ = false;
        if (!isOperator(parser_->token())) break;
        ++links;
        if (parser_->enterNesting() > ParseNesting::kMaxDepth) {
            parser_->setError(
                format("program nested too deeply (more than %d levels)", ParseNesting::kMaxDepth), false);
            parser_->setNestingExceeded();
            ok = false;
            break;
        }
        std::unique_ptr<KQBinaryLevel> copy = makeEmpty();
        copy->takeOver(*this);
        left_ = std::move(copy);
    }
    for (int i = 0; i < links; ++i) parser_->leaveNesting();
    return ok;
}

#define KQ_LEVEL_BASICS(Class, Label, Operand)                                                      \
    Class::Class(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel) \
        : KQBinaryLevel(parser, std::move(symbols), enclosing, iterateLevel) {                      \
        nodeType_ = Label;                                                                          \
    }                                                                                               \
    std::unique_ptr<KQNode> Class::makeOperand() {                                                  \
        return std::make_unique<Operand>(*parser_, symbols_, enclosingFunction_, iterateLevel_);    \
    }                                                                                               \
    std::unique_ptr<KQBinaryLevel> Class::makeEmpty() {                                             \
        return std::make_unique<Class>(*parser_, symbols_, enclosingFunction_, iterateLevel_);      \
    }

KQ_LEVEL_BASICS(KQLogicalOr, "LogicalOR", KQLogicalAnd)
KQ_LEVEL_BASICS(KQLogicalAnd, "LogicalAnd", KQEquality)
KQ_LEVEL_BASICS(KQEquality, "Equality", KQRelational)
KQ_LEVEL_BASICS(KQRelational, "Relational", KQAdditive)
KQ_LEVEL_BASICS(KQAdditive, "Additive", KQMultiplicative)
KQ_LEVEL_BASICS(KQMultiplicative, "Multiplicative", KQUnary)
#undef KQ_LEVEL_BASICS

ValuePtr KQLogicalOr::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!left_) return makeValue(KQValue());
    if (op_ == opmark::kOrPass) return left_->execute(stack, asReference);
    if (op_ != tok::kOr || !right_) {
        std::printf("KQLogicalOr -execute with unknown op type 0x%lx\n", static_cast<unsigned long>(op_));
        return makeValue(KQValue());
    }
    if (intView(left_->execute(stack, false)) != 0) return makeValue(KQValue::valueWithInt(1));
    return makeValue(KQValue::valueWithInt(intView(right_->execute(stack, false)) != 0 ? 1 : 0));
}

ValuePtr KQLogicalAnd::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!left_) return makeValue(KQValue());
    if (op_ == opmark::kAndPass) return left_->execute(stack, asReference);
    if (op_ != tok::kAnd || !right_) {
        std::printf("KQLogicalAnd -execute with unknown op type 0x%lx\n", static_cast<unsigned long>(op_));
        return makeValue(KQValue());
    }
    if (intView(left_->execute(stack, false)) == 0) return makeValue(KQValue::valueWithInt(0));
    return makeValue(KQValue::valueWithInt(intView(right_->execute(stack, false)) != 0 ? 1 : 0));
}

namespace {

// Compares real views when either operand is statically real, integer views otherwise.
template <typename IntCompare, typename RealCompare>
ValuePtr compare(const KQNode& left, const KQNode& right, RuntimeStack& stack, IntCompare ic,
                 RealCompare rc) {
    const ValuePtr l = const_cast<KQNode&>(left).execute(stack, false);
    const ValuePtr r = const_cast<KQNode&>(right).execute(stack, false);
    bool result;
    if (left.type() == type::kReal || right.type() == type::kReal) {
        result = rc(realView(l), realView(r));
    } else {
        result = ic(intView(l), intView(r));
    }
    return makeValue(KQValue::valueWithInt(result ? 1 : 0));
}

}  // namespace

ValuePtr KQEquality::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!left_) return makeValue(KQValue());
    if (op_ == opmark::kEqualityPass) return left_->execute(stack, asReference);
    if (!right_) return makeValue(KQValue());
    switch (op_) {
        case tok::kEq:
            return compare(*left_, *right_, stack, std::equal_to<>(), std::equal_to<>());
        case tok::kNe:
            return compare(*left_, *right_, stack, std::not_equal_to<>(), std::not_equal_to<>());
        default:
            std::printf("KQEquality -execute with unknown op type 0x%lx\n", static_cast<unsigned long>(op_));
            return makeValue(KQValue());
    }
}

ValuePtr KQRelational::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!left_) return makeValue(KQValue());
    if (op_ == opmark::kRelationalPass) return left_->execute(stack, asReference);
    if (!right_) return makeValue(KQValue());
    switch (op_) {
        case tok::kLt:
            return compare(*left_, *right_, stack, std::less<>(), std::less<>());
        case tok::kLe:
            return compare(*left_, *right_, stack, std::less_equal<>(), std::less_equal<>());
        case tok::kGt:
            return compare(*left_, *right_, stack, std::greater<>(), std::greater<>());
        case tok::kGe:
            return compare(*left_, *right_, stack, std::greater_equal<>(), std::greater_equal<>());
        default:
            std::printf("KQRelational -execute with unknown op type 0x%lx\n",
                        static_cast<unsigned long>(op_));
            return makeValue(KQValue());
    }
}

TypeCode KQAdditive::resultType() {
    const TypeCode t = typeForBinaryOp(left_.get(), right_.get());
    if (t == type::kUndefined) parser_->setError("cannot add or subtract this data type", true);
    return t;
}

ValuePtr KQAdditive::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!left_) return makeValue(KQValue());
    if (op_ == opmark::kAdditivePass) return left_->execute(stack, asReference);
    if (!right_ || (op_ != tok::kPlus && op_ != tok::kMinus)) {
        std::printf("KQAdditive -execute with unknown op type 0x%lx\n", static_cast<unsigned long>(op_));
        return makeValue(KQValue());
    }
    const bool plus = op_ == tok::kPlus;
    if (type_ == type::kVector) {
        const ValuePtr r = right_->execute(stack, false);
        const ValuePtr l = left_->execute(stack, false);
        return makeValue(plus ? KQValue::valueWithVectorAdd(orUndefined(r), orUndefined(l))
                              : KQValue::valueWithVectorSubtract(orUndefined(r), orUndefined(l)));
    }
    const ValuePtr l = left_->execute(stack, false);
    const ValuePtr r = right_->execute(stack, false);
    if (holdsVector(l) || holdsVector(r)) {
        // A vector's integer view is only its identity: never add it to a number.
        runtimeMessage("cannot add or subtract a vector and a scalar");
        return makeValue(KQValue());
    }
    if (left_->type() == type::kInt && right_->type() == type::kInt) {
        const std::int64_t a = intView(l), b = intView(r);
        return makeValue(KQValue::valueWithInt(plus ? wrapAdd(a, b) : wrapSub(a, b)));
    }
    const double a = realView(l), b = realView(r);
    return makeValue(KQValue::valueWithDouble(plus ? a + b : a - b));
}

// ---- multiplicative -------------------------------------------------------------------

TypeCode KQMultiplicative::typeForMultiplyOp(const KQNode* left, const KQNode* right) const {
    const TypeCode l = left->type(), r = right->type();
    switch (l) {
        case type::kInt:
        case type::kReal:
            if (r == type::kInt) return l;
            if (r == type::kReal) return type::kReal;
            if (r == type::kVector || r == type::kTransform) return r;
            return type::kUndefined;
        case type::kVector:
            if (isScalarType(r)) return type::kVector;
            if (r == type::kVector) return type::kReal;
            return type::kUndefined;
        case type::kTransform:
            if (isScalarType(r)) return type::kTransform;
            if (r == type::kVector || r == type::kTransform) return r;
            return type::kUndefined;
        default:
            return type::kUndefined;
    }
}

TypeCode KQMultiplicative::typeForDivideOp(const KQNode* left, const KQNode* right) const {
    const TypeCode l = left->type(), r = right->type();
    if (!isScalarType(r)) return type::kUndefined;
    switch (l) {
        case type::kInt:
            return r;
        case type::kReal:
            return type::kReal;
        case type::kVector:
            return type::kVector;
        case type::kTransform:
            return type::kTransform;
        default:
            return type::kUndefined;
    }
}

TypeCode KQMultiplicative::resultType() {
    switch (op_) {
        case tok::kStar:
            return typeForMultiplyOp(left_.get(), right_.get());
        case tok::kSlash:
            return typeForDivideOp(left_.get(), right_.get());
        default:
            return typeForBinaryOp(left_.get(), right_.get());
    }
}

ValuePtr KQMultiplicative::divideByZero(RuntimeStack& stack) {
    stack.postErrorMessage(
        format("Attempting to perform a division or a mod by zero at line %ld.", static_cast<long>(line_)));
    if (const std::shared_ptr<KQSystem> system = compileSystem(stack)) system->setAbort();
    return makeValue(KQValue());
}

ValuePtr KQMultiplicative::executeMultiply(RuntimeStack& stack) {
    const TypeCode lt = left_->type(), rt = right_->type();
    const auto evaluate = [&](KQNode& node, TypeCode t) -> ValuePtr {
        if (isScalarType(t) || t == type::kVector || t == type::kTransform) return node.execute(stack, false);
        return nullptr;  // any other operand is not evaluated at all
    };
    const ValuePtr l = evaluate(*left_, lt);
    const ValuePtr r = evaluate(*right_, rt);
    const auto scaledVector = [](const ValuePtr& v, float s) {
        if (!v || !v->vectorValue()) return makeValue(KQValue(type::kVector));
        return makeValue(KQValue::valueWithVector(KQVector::vectorWithVectorScale(*v->vectorValue(), s)));
    };
    const auto scaledTransform = [](const ValuePtr& t, float s) {
        if (!t || !t->transformValue()) return makeValue(KQValue(type::kTransform));
        return makeValue(
            KQValue::valueWithTransform(KQTransform::transformWithTransformScale(*t->transformValue(), s)));
    };
    const bool ls = isScalarType(lt), rs = isScalarType(rt);
    if (ls && rs) {
        if (lt == type::kInt && rt == type::kInt)
            return makeValue(KQValue::valueWithInt(wrapMul(intView(l), intView(r))));
        return makeValue(KQValue::valueWithDouble(realView(l) * realView(r)));
    }
    if (ls && rt == type::kVector) return scaledVector(r, static_cast<float>(realView(l)));
    if (ls && rt == type::kTransform) return scaledTransform(r, static_cast<float>(realView(l)));
    if (lt == type::kVector && rs) return scaledVector(l, static_cast<float>(realView(r)));
    if (lt == type::kTransform && rs) return scaledTransform(l, static_cast<float>(realView(r)));
    if (lt == type::kTransform && rt == type::kVector) {
        if (!l || !l->transformValue() || !r || !r->vectorValue()) return makeValue(KQValue(type::kVector));
        return makeValue(KQValue::valueWithVector(l->transformValue()->applyTransform(*r->vectorValue())));
    }
    if (lt == type::kTransform && rt == type::kTransform) {
        if (!l || !l->transformValue() || !r || !r->transformValue())
            return makeValue(KQValue(type::kTransform));
        return makeValue(KQValue::valueWithTransform(
            KQTransform::transformByConcatenating(*r->transformValue(), *l->transformValue())));
    }
    if (lt == type::kVector && rt == type::kVector) {
        // The product of two vectors is their dot product (static type real).
        if (!l || !l->vectorValue() || !r || !r->vectorValue())
            return makeValue(KQValue::valueWithDouble(0.0));
        const KQVector& a = *l->vectorValue();
        const KQVector& b = *r->vectorValue();
        return makeValue(
            KQValue::valueWithDouble(static_cast<double>((a.x() * b.x() + a.y() * b.y()) + a.z() * b.z())));
    }
    return makeValue(KQValue::valueWithDouble(1.0));
}

ValuePtr KQMultiplicative::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!left_) return makeValue(KQValue());
    if (op_ == opmark::kMultiplicativePass) return left_->execute(stack, asReference);
    if (!right_) return makeValue(KQValue());
    switch (op_) {
        case tok::kStar:
            return executeMultiply(stack);
        case tok::kSlash: {
            const ValuePtr r = right_->execute(stack, false);
            if (type_ == type::kInt) {
                const std::int64_t d = intView(r);
                if (d == 0) return divideByZero(stack);
                return makeValue(
                    KQValue::valueWithInt(truncatingDivide(intView(left_->execute(stack, false)), d)));
            }
            const double d = realView(r);
            if (std::fabs(d) < 1e-12 || std::isnan(d)) return divideByZero(stack);
            const ValuePtr l = left_->execute(stack, false);
            // A vector or a transform divided by a scalar is scaled by its inverse.
            if (type_ == type::kVector && l && l->vectorValue()) {
                return makeValue(KQValue::valueWithVector(
                    KQVector::vectorWithVectorScale(*l->vectorValue(), static_cast<float>(1.0 / d))));
            }
            if (type_ == type::kTransform && l && l->transformValue()) {
                return makeValue(KQValue::valueWithTransform(KQTransform::transformWithTransformScale(
                    *l->transformValue(), static_cast<float>(1.0 / d))));
            }
            return makeValue(KQValue::valueWithDouble(realView(l) / d));
        }
        case tok::kPercent: {
            const std::int64_t d = intView(right_->execute(stack, false));
            if (d == 0) return divideByZero(stack);
            return makeValue(
                KQValue::valueWithInt(truncatingRemainder(intView(left_->execute(stack, false)), d)));
        }
        default:
            std::printf("KQMultiplicative -execute with unknown op type 0x%lx\n",
                        static_cast<unsigned long>(op_));
            return makeValue(KQValue());
    }
}

// ---- unary ----------------------------------------------------------------------------

KQUnary::KQUnary(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel)
    : KQNode(parser, std::move(symbols), enclosing, iterateLevel) {
    nodeType_ = "Unary";
}

KQUnary::~KQUnary() = default;

// unary -> ('++' | '--') primary | '-' postfix | postfix [ '.' (x | y | z) ]
bool KQUnary::parse() {
    line_ = parser_->line();
    const tok::Code t = parser_->token();
    if (t == tok::kIncrement || t == tok::kDecrement) {
        op_ = t;
        parser_->nextToken();
        primary_ = std::make_unique<KQPrimary>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        if (!primary_->parse()) return false;
        type_ = primary_->type();
        if (!primary_->lvalue() || !isScalarType(type_)) {
            parser_->setError("syntax error: cannot increment/decrement a non-scalar variable", true);
            return false;
        }
        return true;
    }
    if (t == tok::kMinus) {
        op_ = tok::kMinus;
        parser_->nextToken();
        postfix_ = std::make_unique<KQPostfix>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        if (!postfix_->parse()) return false;
        lvalue_ = postfix_->lvalue();
        type_ = postfix_->type();
        return true;
    }
    op_ = 0;
    postfix_ = std::make_unique<KQPostfix>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!postfix_->parse()) return false;
    lvalue_ = postfix_->lvalue();
    type_ = postfix_->type();
    if (parser_->token() != tok::kDot) return true;
    const char* const message =
        "syntax error: dot operator can only be used to get an (x, y or z) component of a vector";
    if (type_ != type::kVector) {
        parser_->setError(message, true);
        return false;
    }
    op_ = opmark::kComponent;
    type_ = type::kReal;
    // A component is read-only: storing into it would overwrite the whole vector.
    lvalue_ = false;
    parser_->nextToken();
    const std::string& name = parser_->tokenString();
    if (parser_->token() == tok::kIdentifier && name.size() == 1) {
        const char c = name[0];
        if (c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z') {
            vectorComponent_ = (c == 'x' || c == 'X') ? 0 : (c == 'y' || c == 'Y') ? 1 : 2;
            parser_->nextToken();
            return true;
        }
    }
    parser_->setError(message, true);
    return false;
}

ValuePtr KQUnary::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    switch (op_) {
        case tok::kIncrement:
            return primary_ ? primary_->incrementValue(stack) : makeValue(KQValue());
        case tok::kDecrement:
            return primary_ ? primary_->decrementValue(stack) : makeValue(KQValue());
        case tok::kMinus: {
            if (!postfix_) return makeValue(KQValue());
            return makeValue(KQValue::valueWithNegatedValue(orUndefined(postfix_->execute(stack, false))));
        }
        case opmark::kComponent: {
            if (!postfix_) return makeValue(KQValue());
            const ValuePtr v = postfix_->execute(stack, false);
            if (v && v->type() == type::kVector && v->vectorValue()) {
                return makeValue(KQValue::valueWithDouble(
                    static_cast<double>(v->vectorValue()->component(vectorComponent_))));
            }
            return makeValue(KQValue::valueWithDouble(0.0));
        }
        case 0:
            return postfix_ ? postfix_->execute(stack, asReference) : makeValue(KQValue());
        default:
            std::printf("KQUnary execute:need to implement missing op %lx\n",
                        static_cast<unsigned long>(op_));
            return nullptr;
    }
}

SymbolPtr KQUnary::kqObject() const {
    if (primary_) return primary_->kqObject();
    if (postfix_) return postfix_->kqObject();
    return KQNode::kqObject();
}

std::string KQUnary::symbolName() const {
    if (primary_) return primary_->symbolName();
    if (postfix_) return postfix_->symbolName();
    return "unknown";
}

}  // namespace kq
