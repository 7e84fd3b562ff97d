// Assignment and the binary operator levels from | down to + and -: parsing with static
// types, and evaluation (see expression_nodes.hpp).

#include "language/expression_nodes.hpp"

#include <cmath>
#include <cstdio>

#include "language/integer_arithmetic.hpp"
#include "language/primary_nodes.hpp"
#include "language/text_format.hpp"

namespace kq {

namespace {

// Builds and evaluates the expression tree for assignment and the two-operand levels.
// KQExpression::parse() makes a KQLogicalOr, and each binary level makes the next tighter one for
// its operands, so parsing descends to KQUnary and the static types are settled on the way back
// up. At run time execute() walks the same tree, with op_ telling whether a node applies an
// operator or passes its left operand through. Parsing has to come first, since it fills op_,
// type_ and the operands.
const KQValue& orUndefined(const ValuePtr& v) {
    static const KQValue undefined;
    return v ? *v : undefined;
}

// Asks the computed value, not the node's static type; a null value counts as no vector.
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
    // The right side of an '=' comes through here again, so a = b = c takes one more nesting level
    // for each assignment.
    const ParseNesting nesting(*parser_);
    if (!nesting.ok()) return false;
    line_ = parser_->line();
    left_ = std::make_unique<KQLogicalOr>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!left_->parse()) return false;
    // releaseOperand() gives up a level's operand only when that level matched no operator, so
    // collapsing cannot lose an operation. left_ may be a different node afterwards, which is why
    // its type and lvalue are read below this line.
    collapse(left_);
    if (parser_->token() == tok::kAssign) return assignmentExpression();
    op_ = opmark::kPlainExpression;
    type_ = left_->type();
    lvalue_ = left_->lvalue();
    return true;
}

// The right side is parsed as a whole expression, which makes '=' group to the right: a = b = c
// stores into b first. The types are compared only after both sides are known.
bool KQExpression::assignmentExpression() {
    if (!left_->lvalue()) {
        parser_->setError("syntax error: operation only legal with NSInteger or real variable)", true);
        return false;
    }
    op_ = tok::kAssign;
    parser_->nextToken();
    // The error count before the right side is kept so that the vector case can tell whether the
    // right side has already reported a problem of its own.
    const std::size_t errorsBefore = parser_->errors().size();
    right_ = std::make_unique<KQExpression>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!right_->parse()) return false;
    collapse(right_);
    const bool rightReported = parser_->errors().size() > errorsBefore;
    const TypeCode l = left_->type();
    const TypeCode r = right_->type();
    const std::string name = left_->symbolName();
    // Puts the target's name into the message and picks the way of recording it. It answers false
    // so that each case can return its result directly.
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
            // This case accepts a whole class of types on the right, where the cases below demand
            // the same type as the target.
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
    // The assignment takes the target's type, not the right side's. In r = i = 2.5 with i an int,
    // the outer assignment is therefore checked against int.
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
    // The right side runs before the target is looked up, so its side effects are visible to
    // whatever the left side evaluates. When it gives null, nothing is stored.
    const ValuePtr value = right_->execute(stack, false);
    if (!value) return nullptr;
    // The node is first asked for its symbol directly; only when it has none is the left side run
    // by reference to find the symbol to store into.
    SymbolPtr target = left_->kqObject();
    if (!target) {
        if (const ValuePtr reference = left_->execute(stack, true)) target = reference->kqObject();
    }
    if (!target) {
        std::puts("compiler error, bad lval");
        return nullptr;
    }
    target->put(*value, stack, line_);
    // Answers what the target holds after the store, so an outer assignment receives the stored
    // value and not the raw right side.
    return target->value();
}

// ---- binary levels --------------------------------------------------------------------

bool KQBinaryLevel::parse() {
    line_ = parser_->line();
    left_ = makeOperand();
    if (!left_->parse()) return false;
    collapse(left_);
    // Without an operator the node only marks itself as a pass-through. Keeping the operand's
    // lvalue flag lets a plain variable still stand left of '=' after climbing through these
    // levels.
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
    // Builds the chain to the left. For 8 - 3 - 2 the first round makes this node 8 - 3; on the
    // second '-' that content moves into a copy, which becomes left_, and this node becomes (8 -
    // 3) - 2, giving 3 and not 7.
    for (;;) {
        op_ = parser_->token();
        parser_->nextToken();
        right_ = makeOperand();
        if (!right_->parse()) {
            ok = false;
            break;
        }
        collapse(right_);
        // Needs both operands in place, and has to run before takeOver() so that the inner copy
        // carries its own type into the next round. An undefined type does not stop the loop.
        type_ = resultType();
        // The result of an operator is a computed value, so it cannot be assigned to.
        lvalue_ = false;
        if (!isOperator(parser_->token())) break;
        // Counted before the limit is tested, so that the level which is refused is also given
        // back after the loop.
        ++links;
        if (parser_->enterNesting() > ParseNesting::kMaxDepth) {
            parser_->setError(
                format("program nested too deeply (more than %d levels)", ParseNesting::kMaxDepth), false);
            parser_->setNestingExceeded();
            ok = false;
            break;
        }
        // The copy goes below and this node stays on top, because the caller already holds a
        // pointer to this node as the root of the level.
        std::unique_ptr<KQBinaryLevel> copy = makeEmpty();
        copy->takeOver(*this);
        left_ = std::move(copy);
    }
    // Failures leave the loop with break instead of returning, so the levels entered for this
    // chain are released here on both outcomes.
    for (int i = 0; i < links; ++i) parser_->leaveNesting();
    return ok;
}

// Writes the constructor and the two factories of a level. Operand is the class that parses the
// level's operands, and makeEmpty() makes a node of the level's own class for the chain in
// parse().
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

// These lines set the precedence: each class names the next tighter one as its operand. In 1 + 2 *
// 3 the right operand of KQAdditive is a KQMultiplicative, which takes 2 * 3 whole, so the sum is
// 7.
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
    // A pass-through forwards asReference unchanged, so a request for a reference still reaches
    // the variable below; real operators run their operands for values only.
    if (op_ == opmark::kOrPass) return left_->execute(stack, asReference);
    if (op_ != tok::kOr || !right_) {
        std::printf("KQLogicalOr -execute with unknown op type 0x%lx\n", static_cast<unsigned long>(op_));
        return makeValue(KQValue());
    }
    // The right side is not run when the left is nonzero, so its side effects are skipped. The
    // result is a truth value, not a bit pattern: 4 | 2 gives 1, not 6.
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
    // A zero on the left settles the answer without running the right side. As with |, the
    // operands are only tested for nonzero, so 4 & 2 gives 1 although the two share no bits.
    if (intView(left_->execute(stack, false)) == 0) return makeValue(KQValue::valueWithInt(0));
    return makeValue(KQValue::valueWithInt(intView(right_->execute(stack, false)) != 0 ? 1 : 0));
}

namespace {

// Compares real views when either operand is statically real, integer views otherwise.
template <typename IntCompare, typename RealCompare>
ValuePtr compare(const KQNode& left, const KQNode& right, RuntimeStack& stack, IntCompare ic,
                 RealCompare rc) {
    // Both sides are run, left first, whatever the left gives. The cast is needed because
    // execute() is not const: it records the stack in the node.
    const ValuePtr l = const_cast<KQNode&>(left).execute(stack, false);
    const ValuePtr r = const_cast<KQNode&>(right).execute(stack, false);
    bool result;
    // The static types settled by the parse choose the view, not the values found at run time. One
    // real side is enough, so an int 2 against a real 2.5 is compared as 2.0 and 2.5.
    if (left.type() == type::kReal || right.type() == type::kReal) {
        result = rc(realView(l), realView(r));
    } else {
        result = ic(intView(l), intView(r));
    }
    return makeValue(KQValue::valueWithInt(result ? 1 : 0));
}

}  // namespace

// A chain compares the earlier result, not the earlier operand: 5 == 5 == 5 is (5 == 5) == 5, then
// 1 == 5, which gives 0.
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
    // isOperator() accepts the code range from kLt to kGe, so a code added inside that range needs
    // a case here or it ends in the default.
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

// Settles the type that execute() later uses to choose vector or scalar arithmetic.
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
        // Vector operands run right first, the reverse of the scalar path below. The helpers are
        // given right then left; subtraction is not symmetric, so that order must stay.
        const ValuePtr r = right_->execute(stack, false);
        const ValuePtr l = left_->execute(stack, false);
        return makeValue(plus ? KQValue::valueWithVectorAdd(orUndefined(r), orUndefined(l))
                              : KQValue::valueWithVectorSubtract(orUndefined(r), orUndefined(l)));
    }
    const ValuePtr l = left_->execute(stack, false);
    const ValuePtr r = right_->execute(stack, false);
    // The static type did not announce a vector, yet a value may still turn out to hold one, so
    // the values themselves are checked.
    if (holdsVector(l) || holdsVector(r)) {
        // A vector's integer view is only its identity: never add it to a number.
        runtimeMessage("cannot add or subtract a vector and a scalar");
        return makeValue(KQValue());
    }
    // Two ints stay in 64-bit integers, exact until they wrap: the largest value plus 1 becomes
    // the smallest. Plain signed overflow would be undefined in C++, hence the helpers.
    if (left_->type() == type::kInt && right_->type() == type::kInt) {
        const std::int64_t a = intView(l), b = intView(r);
        return makeValue(KQValue::valueWithInt(plus ? wrapAdd(a, b) : wrapSub(a, b)));
    }
    // Other scalar pairs are computed in double, so 1 + 0.5 gives 1.5, and an int beyond 2^53 may
    // be rounded.
    const double a = realView(l), b = realView(r);
    return makeValue(KQValue::valueWithDouble(plus ? a + b : a - b));
}

}  // namespace kq
