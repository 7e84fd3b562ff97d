// Products, quotients and remainders, and the prefix operators with the vector component
// suffix (see expression_nodes.hpp).

#include <cmath>
#include <cstdio>

#include "language/expression_nodes.hpp"
#include "language/integer_arithmetic.hpp"
#include "language/primary_nodes.hpp"
#include "language/text_format.hpp"

namespace kq {

namespace {

// Gives products, quotients and remainders their static types and values, and parses and runs the
// prefix operators and the x, y, z component suffix. Execution chooses its branch from the
// operator and the static types, not from the type a value turns out to have. Values are therefore
// checked again at run time, and a missing one is replaced by a default instead of being
// dereferenced. A zero divisor posts a message and raises the system's abort flag, but evaluation
// still returns a value.
const KQValue& orUndefined(const ValuePtr& v) {
    static const KQValue undefined;
    return v ? *v : undefined;
}

}  // namespace

// ---- multiplicative -------------------------------------------------------------------

TypeCode KQMultiplicative::typeForMultiplyOp(const KQNode* left, const KQNode* right) const {
    // The order of the operands counts: transform * vector is a vector, while vector * transform
    // has no type. The cases here have to agree with the branches of executeMultiply(), which
    // computes the values.
    const TypeCode l = left->type(), r = right->type();
    switch (l) {
        case type::kInt:
        case type::kReal:
            // Covers int * int, which stays int, and real * int, which stays real.
            if (r == type::kInt) return l;
            if (r == type::kReal) return type::kReal;
            if (r == type::kVector || r == type::kTransform) return r;
            return type::kUndefined;
        case type::kVector:
            if (isScalarType(r)) return type::kVector;
            // Two vectors give a real because their product is the dot product.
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
    // Only a scalar can be a divisor, so the switch below needs to look at the left type alone.
    if (!isScalarType(r)) return type::kUndefined;
    switch (l) {
        case type::kInt:
            // The divisor decides: int / int is int, int / real is real.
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
    // Raising the flag does not unwind anything. The undefined value returned below lets the
    // expression around this one finish, and prepareModelRun() lowers the flag again before the
    // next model run.
    if (const std::shared_ptr<KQSystem> system = compileSystem(stack)) system->setAbort();
    return makeValue(KQValue());
}

ValuePtr KQMultiplicative::executeMultiply(RuntimeStack& stack) {
    const TypeCode lt = left_->type(), rt = right_->type();
    const auto evaluate = [&](KQNode& node, TypeCode t) -> ValuePtr {
        if (isScalarType(t) || t == type::kVector || t == type::kTransform) return node.execute(stack, false);
        return nullptr;  // any other operand is not evaluated at all
    };
    // Separate statements fix the order, left operand first, which matters when an operand has
    // side effects such as an increment. Division and remainder evaluate the right operand first.
    const ValuePtr l = evaluate(*left_, lt);
    const ValuePtr r = evaluate(*right_, rt);
    // A missing vector gives a value made from the vector type alone, so the result still agrees
    // with the static type. scaledTransform does the same for transforms.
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
        // Two ints go through wrapMul() and not the plain operator, since signed overflow is
        // undefined behaviour in C++. Any other scalar pair is multiplied as doubles, so 2 * 1.5
        // gives 3.0.
        if (lt == type::kInt && rt == type::kInt)
            return makeValue(KQValue::valueWithInt(wrapMul(intView(l), intView(r))));
        return makeValue(KQValue::valueWithDouble(realView(l) * realView(r)));
    }
    // The factor is narrowed to float because the scaling helpers take a float.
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
        // The right operand is passed first: for A * B the call gets B, then A. Transforms do not
        // commute in general, so swapping the arguments would change the result.
        return makeValue(KQValue::valueWithTransform(
            KQTransform::transformByConcatenating(*r->transformValue(), *l->transformValue())));
    }
    if (lt == type::kVector && rt == type::kVector) {
        // The product of two vectors is their dot product (static type real).
        if (!l || !l->vectorValue() || !r || !r->vectorValue())
            return makeValue(KQValue::valueWithDouble(0.0));
        const KQVector& a = *l->vectorValue();
        const KQVector& b = *r->vectorValue();
        // The conversion to double comes after the sum. For (1, 2, 3) and (4, 5, 6) this is (4 +
        // 10) + 18 = 32.
        return makeValue(
            KQValue::valueWithDouble(static_cast<double>((a.x() * b.x() + a.y() * b.y()) + a.z() * b.z())));
    }
    // Reached by pairs without a rule above, such as vector * transform, whose static type is
    // undefined.
    return makeValue(KQValue::valueWithDouble(1.0));
}

ValuePtr KQMultiplicative::execute(RuntimeStack& stack, bool asReference) {
    stack_ = &stack;
    if (!left_) return makeValue(KQValue());
    // A node that merely wraps one operand passes asReference on, so a variable inside it can
    // still be reached as a reference. The real operators below ask for plain values.
    if (op_ == opmark::kMultiplicativePass) return left_->execute(stack, asReference);
    if (!right_) return makeValue(KQValue());
    switch (op_) {
        case tok::kStar:
            return executeMultiply(stack);
        case tok::kSlash: {
            // The divisor is evaluated first; when it is zero the left operand is not evaluated
            // and its side effects do not happen.
            const ValuePtr r = right_->execute(stack, false);
            // By typeForDivideOp() a quotient is int only when both operands are. 7 / 2 gives 3
            // and -7 / 2 gives -3.
            if (type_ == type::kInt) {
                const std::int64_t d = intView(r);
                if (d == 0) return divideByZero(stack);
                return makeValue(
                    KQValue::valueWithInt(truncatingDivide(intView(left_->execute(stack, false)), d)));
            }
            const double d = realView(r);
            // Magnitudes below 1e-12 count as zero, so 1e-13 is refused and 1e-11 is accepted. NaN
            // needs its own test because a comparison with it is false.
            if (std::fabs(d) < 1e-12 || std::isnan(d)) return divideByZero(stack);
            const ValuePtr l = left_->execute(stack, false);
            // A vector or a transform divided by a scalar is scaled by its inverse.
            if (type_ == type::kVector && l && l->vectorValue()) {
                // The inverse is computed in double and narrowed afterwards: (2, 4, 6) / 2 is
                // scaled by 0.5 and gives (1, 2, 3).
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
            // Both operands are read as integers, and the zero test applies to the integer reading
            // of the divisor. The remainder takes the sign of the left operand, so -7 % 2 gives
            // -1.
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
    // Taken before any token is consumed, so the node carries the line on which its expression
    // starts.
    line_ = parser_->line();
    const tok::Code t = parser_->token();
    if (t == tok::kIncrement || t == tok::kDecrement) {
        op_ = t;
        parser_->nextToken();
        primary_ = std::make_unique<KQPrimary>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
        if (!primary_->parse()) return false;
        type_ = primary_->type();
        // Tested after the operand is parsed, since its type and whether it can be stored into are
        // known only then.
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
    // Zero marks a plain operand without operator. execute() then forwards to the postfix, and
    // releaseOperand() may give it away.
    op_ = 0;
    postfix_ = std::make_unique<KQPostfix>(*parser_, symbols_, enclosingFunction_, iterateLevel_);
    if (!postfix_->parse()) return false;
    lvalue_ = postfix_->lvalue();
    type_ = postfix_->type();
    // Type and lvalue are already copied from the postfix here, so an expression without a dot is
    // complete.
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
    // The length test refuses names such as xy. Either letter case is accepted: .y and .Y both
    // select component 1.
    if (parser_->token() == tok::kIdentifier && name.size() == 1) {
        const char c = name[0];
        if (c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z') {
            vectorComponent_ = (c == 'x' || c == 'X') ? 0 : (c == 'y' || c == 'Y') ? 1 : 2;
            parser_->nextToken();
            return true;
        }
    }
    // Shared by a token that is no identifier and by a name other than x, y or z.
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
            // orUndefined() stands in for a null result, so the negation has a value to work on.
            return makeValue(KQValue::valueWithNegatedValue(orUndefined(postfix_->execute(stack, false))));
        }
        case opmark::kComponent: {
            if (!postfix_) return makeValue(KQValue());
            const ValuePtr v = postfix_->execute(stack, false);
            if (v && v->type() == type::kVector && v->vectorValue()) {
                return makeValue(KQValue::valueWithDouble(
                    static_cast<double>(v->vectorValue()->component(vectorComponent_))));
            }
            // The static type promised a vector, but the value at run time may hold none; the
            // component then reads as 0.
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

// parse() fills either primary_ (increment and decrement) or postfix_ (the other forms). The
// operand's symbol is returned even for a negated value or a component.
SymbolPtr KQUnary::kqObject() const {
    if (primary_) return primary_->kqObject();
    if (postfix_) return postfix_->kqObject();
    return KQNode::kqObject();
}

std::unique_ptr<KQNode> KQUnary::releaseOperand() {
    // A minus or a component suffix would be lost if its operand were taken out, so only a plain
    // node gives it up. Ownership moves to the caller, and this node then executes to an undefined
    // value.
    if (op_ != 0 || !postfix_) return nullptr;
    return std::move(postfix_);
}

std::string KQUnary::symbolName() const {
    if (primary_) return primary_->symbolName();
    if (postfix_) return postfix_->symbolName();
    return "unknown";
}

}  // namespace kq
