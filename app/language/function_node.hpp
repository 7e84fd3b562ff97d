#pragma once
// KQFunction: one function definition of a KQ program: model("name") { ... }, control()
// { ... } or a typed user function with by-value and by-reference arguments. The node
// parses its header and body, owns its scope, makes its callable symbol and binds the
// pre-parser's forward reference to itself, so calls compiled before the definition
// reach it. Every function has one tree and one set of variables; a call site saves its
// own function's arguments and top-level locals before a call and restores them after,
// which is what lets a function call itself.

#include <optional>
#include <string>
#include <vector>

#include "language/node.hpp"
#include "language/statement_nodes.hpp"

namespace kq {

class KQFunction : public KQNode, public KQFunctionBody {
  public:
    using Frame = std::vector<KQBasicValue>;

    // Stands on the function's name (or on model / control); a name already taken by
    // anything but a forward reference records the error and leaves the node unusable
    // (valid() is false).
    KQFunction(KQParser& parser, TypeCode type, const Scope& globals, std::int64_t iterateLevel);
    ~KQFunction() override;

    bool valid() const { return valid_; }
    const FunctionPtr& functionObject() const { return functionObject_; }
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
    ValuePtr executeInitArguments(RuntimeStack& stack, const ArgList& args) override;
    ValuePtr executeBody(RuntimeStack& stack) override { return execute(stack, false); }
    const std::string& modelName() const { return modelName_; }
    const std::string& functionName() const { return functionName_; }
    bool isModel() const { return isModel_; }
    bool isControl() const { return isControl_; }

    // Snapshots of the arguments and top-level locals (none when there are neither).
    std::optional<Frame> saveStackFrame() const;
    void restoreStackFrame(const std::optional<Frame>& frame) const;
    // Number of values a frame holds, array elements included.
    static std::size_t frameSize(const std::optional<Frame>& frame);

  private:
    bool declarationList();
    bool parseArguments();
    bool parseBody();
    void addControlExtras();

    FunctionPtr functionObject_;
    FunctionPtr forwardReference_;
    std::vector<SymbolPtr> arguments_;
    bool isModel_ = false;
    bool isControl_ = false;
    std::unique_ptr<KQCompound> body_;
    std::string modelName_;
    std::string functionName_;
    bool valid_ = true;
};

}  // namespace kq
