// Syntax-tree node base (see node.hpp).

#include "language/node.hpp"

#include <cstdio>

#include "language/stack_guard.hpp"
#include "language/text_format.hpp"

namespace kq {

// Supplies the shared behaviour of syntax-tree nodes: fallback parse and execute, moving fields
// between nodes, the arithmetic type rule and run-time error reporting. Errors go to the run's
// stack, and stack exhaustion also raises the system's stop flag. ParseNesting separately bounds
// recursion while parsing, through a counter kept in the parser.
class KQCompiler;
std::shared_ptr<KQSystem> compilerSystem(const KQCompiler* compiler);

// Records the parser's current token, so construct the node before stepping past it. The line,
// operation and type keep their defaults here.
KQNode::KQNode(KQParser& parser, Scope symbols, KQFunction* enclosingFunction, std::int64_t iterateLevel)
    : symbols_(std::move(symbols)),
      parser_(&parser),
      enclosingFunction_(enclosingFunction),
      token_(static_cast<std::int32_t>(parser.token())),
      iterateLevel_(static_cast<std::int32_t>(iterateLevel)) {}

bool KQNode::parse() {
    std::printf("need to implement -parse in subclass %s\n", nodeType_);
    return false;
}

ValuePtr KQNode::execute(RuntimeStack& stack, bool) {
    // Remembered so that runtimeMessage has somewhere to report; without it messages are dropped.
    stack_ = &stack;
    std::printf("need to implement -execute in subclass %s\n", nodeType_);
    return nullptr;
}

void KQNode::takeOver(KQNode& other) {
    symbols_ = other.symbols_;
    parser_ = other.parser_;
    lvalue_ = other.lvalue_;
    line_ = other.line_;
    type_ = other.type_;
    // The operands are moved, so other is left without children.
    left_ = std::move(other.left_);
    right_ = std::move(other.right_);
    op_ = other.op_;
    stack_ = other.stack_;
    iterateLevel_ = other.iterateLevel_;
    token_ = 0;
    enclosingFunction_ = nullptr;
    nodeType_ = "cloned KQNode";
}

TypeCode KQNode::typeForBinaryOp(const KQNode* left, const KQNode* right) const {
    const TypeCode l = left ? left->type() : type::kUndefined;
    const TypeCode r = right ? right->type() : type::kUndefined;
    // The left operand leads: int with real gives real, int with anything else stays int, while
    // vector with real is undefined.
    if (l == type::kInt) return r == type::kReal ? type::kReal : type::kInt;
    if (l == type::kReal) return type::kReal;
    if (l == type::kVector && r == type::kVector && (op_ == tok::kPlus || op_ == tok::kMinus))
        return type::kVector;
    return type::kUndefined;
}

void KQNode::runtimeMessage(const std::string& text) const {
    if (stack_ != nullptr)
        stack_->appendError(format("%s (line %ld)", text.c_str(), static_cast<long>(line_)));
}

std::shared_ptr<KQSystem> KQNode::compileSystem(RuntimeStack& stack) const {
    // Reads the parser at run time, so it must outlive the tree's execution.
    if (std::shared_ptr<KQSystem> s = compilerSystem(parser_->compiler())) return s;
    return stack.system();
}

bool aborted(RuntimeStack& stack) { return stack.aborted(); }

void KQNode::collapse(std::unique_ptr<KQNode>& node) {
    while (node) {
        std::unique_ptr<KQNode> operand = node->releaseOperand();
        // The operand is held separately before node is overwritten, since that assignment
        // destroys the old node. The loop removes a whole chain of pass-through levels.
        if (!operand) return;
        node = std::move(operand);
    }
}

// True, after the run-time error and the stop, when the run thread's stack is too nearly
// used up to descend further (the one message of every place that checks).
bool KQNode::stackExhausted(RuntimeStack& stack) const {
    if (!stackNearlyExhausted()) return false;
    stack.appendError(format("program nested too deeply for the stack (line %ld)", static_cast<long>(line_)));
    if (const std::shared_ptr<KQSystem> system = stack.system()) system->setAbort();
    return true;
}

// Depth 1000 is accepted and 1001 refused; the parser's flag keeps outer levels from reporting
// again.
ParseNesting::ParseNesting(KQParser& parser) : parser_(parser), ok_(parser.enterNesting() <= kMaxDepth) {
    if (!ok_ && !parser_.nestingExceeded()) {
        parser_.setError(format("program nested too deeply (more than %d levels)", kMaxDepth), false);
        parser_.setNestingExceeded();
    }
}

// Runs for refused levels too, because the constructor counted them as well.
ParseNesting::~ParseNesting() { parser_.leaveNesting(); }

}  // namespace kq
