#pragma once
// KQNode: the base of the KQ syntax tree. Every construct of the language is a node that
// parses itself from the shared token stream (parse) and evaluates itself against the
// run-time stack (execute), answering a value or none; there is no separate tree walker
// or byte code. The base holds the fields every node needs, the type rule shared by + -
// and %, and the reporting of run-time messages.
//
// Nodes own their children; scopes, the parser and the enclosing function are shared.
// Parse recursion is bounded by the parser's nesting guard (ParseNesting), so no input can
// nest deeply enough to exhaust the stack, while parsing or while executing the tree.

#include <cstdint>
#include <memory>
#include <string>

#include "language/parser.hpp"
#include "language/runtime_stack.hpp"
#include "language/symbol_table.hpp"
#include "language/value.hpp"

namespace kq {

class KQFunction;

// Markers of op that are not token codes of the construct itself.
namespace opmark {
constexpr std::int64_t kPlainExpression = 513;
constexpr std::int64_t kOrPass = 514;
constexpr std::int64_t kAndPass = 515;
constexpr std::int64_t kEqualityPass = 517;
constexpr std::int64_t kRelationalPass = 521;
constexpr std::int64_t kAdditivePass = 522;
constexpr std::int64_t kMultiplicativePass = 523;
constexpr std::int64_t kParenthesis = 1027;
constexpr std::int64_t kCall = 1041;
constexpr std::int64_t kArrayElement = 1042;
constexpr std::int64_t kComponent = 1044;
constexpr std::int64_t kBlock = 2054;
}  // namespace opmark

using Scope = std::shared_ptr<KQSymbolTable>;

// The views of a node's result; a missing value reads as 0.
inline std::int64_t intView(const ValuePtr& v) { return v ? v->integerValue() : 0; }
inline double realView(const ValuePtr& v) { return v ? v->doubleValue() : 0.0; }
inline ValuePtr makeValue(KQValue v) { return std::make_shared<KQValue>(std::move(v)); }
inline bool isScalarType(TypeCode t) { return t == type::kInt || t == type::kReal; }
// Whether the run was stopped (Stop action, division by zero, runaway recursion).
bool aborted(RuntimeStack& stack);

class KQNode {
  public:
    KQNode(KQParser& parser, Scope symbols, KQFunction* enclosingFunction, std::int64_t iterateLevel);
    virtual ~KQNode() = default;
    KQNode(const KQNode&) = delete;
    KQNode& operator=(const KQNode&) = delete;

    virtual bool parse();
    virtual ValuePtr execute(RuntimeStack& stack, bool asReference);
    virtual std::string symbolName() const { return "unknown"; }
    // The variable an assignment to this node writes into, or none.
    virtual SymbolPtr kqObject() const { return left_ ? left_->kqObject() : nullptr; }

    // A node that only passes its one operand through (an operator level without its
    // operator) hands the operand over; collapse replaces such a node by what it passes
    // through, so a parsed expression keeps one node per operation instead of one per
    // precedence level. Types, lvalues, names and evaluation are the operand's anyway.
    virtual std::unique_ptr<KQNode> releaseOperand() { return nullptr; }
    static void collapse(std::unique_ptr<KQNode>& node);

    // Result type of (left op right) for + - and %, with op the receiver's own.
    TypeCode typeForBinaryOp(const KQNode* left, const KQNode* right) const;
    // Appends "text (line n)" to the errors of the stack the node runs on.
    void runtimeMessage(const std::string& text) const;
    // True, after a run-time error and the stop, when the thread's stack is too nearly used
    // up to descend further (stack_guard.hpp).
    bool stackExhausted(RuntimeStack& stack) const;

    bool lvalue() const { return lvalue_; }
    TypeCode type() const { return type_; }
    std::int64_t op() const { return op_; }
    std::int64_t line() const { return line_; }
    std::int64_t iterateLevel() const { return iterateLevel_; }
    const Scope& symbols() const { return symbols_; }
    KQParser& parser() const { return *parser_; }
    const KQNode* left() const { return left_.get(); }
    const KQNode* right() const { return right_.get(); }
    const char* nodeType() const { return nodeType_; }

  protected:
    // Takes over the fields of other, as the binary levels do when they push the chain
    // parsed so far down into their left operand.
    void takeOver(KQNode& other);
    // The library of the compile that parsed this node (for the division-by-zero stop),
    // else the run's.
    std::shared_ptr<KQSystem> compileSystem(RuntimeStack& stack) const;

    // Every construct of a program is a node, so their size is the compile's memory per
    // source byte: the small fields are stored in 32 bits (token codes and operation
    // markers are small, a line number of a capped text and a loop depth fit easily).
    const char* nodeType_ = "KQNode";
    Scope symbols_;
    KQParser* parser_;
    std::unique_ptr<KQNode> left_;
    std::unique_ptr<KQNode> right_;
    KQFunction* enclosingFunction_;
    RuntimeStack* stack_ = nullptr;
    std::int32_t token_ = 0;
    std::int32_t line_ = 0;
    std::int32_t op_ = 0;
    std::int32_t iterateLevel_;
    std::int32_t type_ = static_cast<std::int32_t>(type::kUndefined);  // a TypeCode
    bool lvalue_ = false;
};

// Counts one level of parse recursion for as long as it lives; beyond the limit the
// construct is refused with a compile error.
class ParseNesting {
  public:
    static constexpr int kMaxDepth = 1000;
    explicit ParseNesting(KQParser& parser);
    ~ParseNesting();
    ParseNesting(const ParseNesting&) = delete;
    ParseNesting& operator=(const ParseNesting&) = delete;
    // False (after recording the error once) when the nesting is too deep.
    bool ok() const { return ok_; }

  private:
    KQParser& parser_;
    bool ok_;
};

}  // namespace kq
