#pragma once
// The operands at the bottom of KQ expressions: names, constants and parenthesised
// expressions (KQPrimary), and the one postfix operation a name may carry, a call or an
// array element (KQPostfix). Calls reach built-ins and user functions alike, by the call's
// result type, with the caller's variables saved and restored around them.
//
// Arguments are bound from copies taken when they are evaluated, so a call that permutes
// its own parameters binds them correctly. Element access never reads or writes outside
// the array, also when it has no elements at all.

#include <memory>
#include <string>
#include <vector>

#include "language/node.hpp"

namespace kq {

class KQExpression;

// primary -> NAME | INT | REAL | STRING | '(' expr ')'
class KQPrimary : public KQNode {
  public:
    KQPrimary(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQPrimary() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
    SymbolPtr kqObject() const override { return op_ == tok::kIdentifier ? kqObject_ : nullptr; }
    std::string symbolName() const override;
    ValuePtr incrementValue(RuntimeStack& stack);
    ValuePtr decrementValue(RuntimeStack& stack);
    const SymbolPtr& symbol() const { return kqObject_; }

  private:
    ValuePtr step(RuntimeStack& stack, bool up);

    std::unique_ptr<KQExpression> expression_;
    SymbolPtr kqObject_;
    std::int64_t intVal_ = 0;
    double realVal_ = 0.0;
    std::shared_ptr<const std::string> stringVal_;
};

// postfix -> primary [ '(' [ expr { ',' expr } [ ',' ] ] ')' | '[' expr ']' ]
class KQPostfix : public KQNode {
  public:
    KQPostfix(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQPostfix() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
    SymbolPtr kqObject() const override;
    std::string symbolName() const override;
    // The element symbol an index selects, or none.
    SymbolPtr getArrayReference(RuntimeStack& stack);
    std::unique_ptr<KQNode> releaseOperand() override;

  private:
    bool parseArguments();
    ValuePtr call(RuntimeStack& stack);

    std::unique_ptr<KQPrimary> primary_;
    std::vector<std::unique_ptr<KQExpression>> arguments_;
    std::unique_ptr<KQExpression> arrayIndex_;
    SymbolPtr nsObject_;
};

}  // namespace kq
