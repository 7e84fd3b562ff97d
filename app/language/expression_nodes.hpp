#pragma once
// The operator levels of KQ expressions, lowest precedence first: assignment, | (or), &
// (and), == !=, < <= > >=, + -, * / %, and the prefix operators with the vector
// component suffix. Each level parses its operators left-associatively, decides the
// static type of its result while parsing, and evaluates its operator at run time.
//
// Integer arithmetic is 64-bit and wraps; an int multiplied by an int is an exact int
// product and any other scalar product is formed in double; adding or subtracting a
// vector and a scalar is a run-time error.

#include <memory>
#include <string>

#include "language/node.hpp"

namespace kq {

class KQPrimary;
class KQPostfix;

// expr -> logicalor [ '=' expr ]
class KQExpression : public KQNode {
  public:
    KQExpression(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQExpression() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
    std::string symbolName() const override { return left_ ? left_->symbolName() : "unknown"; }
    std::unique_ptr<KQNode> releaseOperand() override {
        return op_ == opmark::kPlainExpression ? std::move(left_) : nullptr;
    }

  private:
    bool assignmentExpression();
};

// One left-associative binary level: operand { operator operand }.
class KQBinaryLevel : public KQNode {
  public:
    using KQNode::KQNode;
    bool parse() override;
    std::string symbolName() const override { return left_ ? left_->symbolName() : "unknown"; }
    std::unique_ptr<KQNode> releaseOperand() override {
        return op_ == passThroughOp() ? std::move(left_) : nullptr;
    }

  protected:
    virtual std::unique_ptr<KQNode> makeOperand() = 0;
    virtual std::unique_ptr<KQBinaryLevel> makeEmpty() = 0;
    virtual bool isOperator(tok::Code t) const = 0;
    virtual std::int64_t passThroughOp() const = 0;
    // The static type of (left op right); may record a compile error.
    virtual TypeCode resultType() = 0;
};

// logicalor -> logicaland { '|' logicaland }
class KQLogicalOr : public KQBinaryLevel {
  public:
    KQLogicalOr(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  protected:
    std::unique_ptr<KQNode> makeOperand() override;
    std::unique_ptr<KQBinaryLevel> makeEmpty() override;
    bool isOperator(tok::Code t) const override { return t == tok::kOr; }
    std::int64_t passThroughOp() const override { return opmark::kOrPass; }
    TypeCode resultType() override { return type::kInt; }
};

// logicaland -> equality { '&' equality }
class KQLogicalAnd : public KQBinaryLevel {
  public:
    KQLogicalAnd(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  protected:
    std::unique_ptr<KQNode> makeOperand() override;
    std::unique_ptr<KQBinaryLevel> makeEmpty() override;
    bool isOperator(tok::Code t) const override { return t == tok::kAnd; }
    std::int64_t passThroughOp() const override { return opmark::kAndPass; }
    TypeCode resultType() override { return type::kInt; }
};

// equality -> relational { ('==' | '!=') relational }
class KQEquality : public KQBinaryLevel {
  public:
    KQEquality(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  protected:
    std::unique_ptr<KQNode> makeOperand() override;
    std::unique_ptr<KQBinaryLevel> makeEmpty() override;
    bool isOperator(tok::Code t) const override { return t == tok::kEq || t == tok::kNe; }
    std::int64_t passThroughOp() const override { return opmark::kEqualityPass; }
    TypeCode resultType() override { return type::kInt; }
};

// relational -> additive { ('<' | '<=' | '>' | '>=') additive }
class KQRelational : public KQBinaryLevel {
  public:
    KQRelational(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  protected:
    std::unique_ptr<KQNode> makeOperand() override;
    std::unique_ptr<KQBinaryLevel> makeEmpty() override;
    bool isOperator(tok::Code t) const override { return t >= tok::kLt && t <= tok::kGe; }
    std::int64_t passThroughOp() const override { return opmark::kRelationalPass; }
    TypeCode resultType() override { return type::kInt; }
};

// additive -> multiplicative { ('+' | '-') multiplicative }
class KQAdditive : public KQBinaryLevel {
  public:
    KQAdditive(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  protected:
    std::unique_ptr<KQNode> makeOperand() override;
    std::unique_ptr<KQBinaryLevel> makeEmpty() override;
    bool isOperator(tok::Code t) const override { return t == tok::kPlus || t == tok::kMinus; }
    std::int64_t passThroughOp() const override { return opmark::kAdditivePass; }
    TypeCode resultType() override;
};

// multiplicative -> unary { ('*' | '/' | '%') unary }
class KQMultiplicative : public KQBinaryLevel {
  public:
    KQMultiplicative(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
    TypeCode typeForMultiplyOp(const KQNode* left, const KQNode* right) const;
    TypeCode typeForDivideOp(const KQNode* left, const KQNode* right) const;

  protected:
    std::unique_ptr<KQNode> makeOperand() override;
    std::unique_ptr<KQBinaryLevel> makeEmpty() override;
    bool isOperator(tok::Code t) const override {
        return t == tok::kStar || t == tok::kSlash || t == tok::kPercent;
    }
    std::int64_t passThroughOp() const override { return opmark::kMultiplicativePass; }
    TypeCode resultType() override;

  private:
    ValuePtr executeMultiply(RuntimeStack& stack);
    ValuePtr divideByZero(RuntimeStack& stack);
};

// unary -> ('++' | '--') primary | '-' postfix | postfix [ '.' (x | y | z) ]
class KQUnary : public KQNode {
  public:
    KQUnary(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQUnary() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
    SymbolPtr kqObject() const override;
    std::string symbolName() const override;
    std::unique_ptr<KQNode> releaseOperand() override;

  private:
    std::unique_ptr<KQPrimary> primary_;
    std::unique_ptr<KQPostfix> postfix_;
    std::int64_t vectorComponent_ = 0;
};

}  // namespace kq
