#pragma once
// The statement level of KQ: blocks with their declarations (KQCompound), the statement
// that dispatches on its first token (KQStatement), if/else (KQSelection), while
// (KQIterate) and repeat (KQRepeat). Control flow rides on values: a returned value
// carries its return flag and a break carries the break flag, and blocks and loops pass
// both outward. Every block polls the stop flag before each statement and every loop
// after each turn, so a running program can always be stopped.

#include <memory>
#include <vector>

#include "language/node.hpp"

namespace kq {

class KQExpression;
class KQStatement;

// compound -> '{' { TYPE declaration } { statement } '}'
class KQCompound : public KQNode {
  public:
    KQCompound(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQCompound() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
    const std::vector<SymbolPtr>& localVariables() const { return localVariables_; }
    const KQStatement* lastOp() const {
        return statementList_.empty() ? nullptr : statementList_.back().get();
    }

  private:
    bool identifierlist(TypeCode type);

    std::vector<std::unique_ptr<KQStatement>> statementList_;
    std::vector<SymbolPtr> localVariables_;
};

class KQSelection;
class KQIterate;

// statement -> compound | if | while | repeat | 'break' ';' | 'return' [ expr ] ';' | expr ';'
class KQStatement : public KQNode {
  public:
    KQStatement(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQStatement() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  private:
    bool parseKeyword();
    bool parseReturn();
    bool expectSemicolon();

    std::unique_ptr<KQExpression> expression_;
    std::unique_ptr<KQSelection> ifStatement_;
    std::unique_ptr<KQIterate> whileStatement_;
    std::unique_ptr<KQIterate> repeatStatement_;
    std::unique_ptr<KQCompound> compound_;
};

// if -> 'if' '(' expr ')' statement [ 'else' statement ]
class KQSelection : public KQNode {
  public:
    KQSelection(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQSelection() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  private:
    std::unique_ptr<KQStatement> ifClause_;
    std::unique_ptr<KQStatement> elseClause_;
    std::unique_ptr<KQExpression> expr_;
};

// while -> 'while' '(' expr ')' statement
class KQIterate : public KQNode {
  public:
    KQIterate(KQParser& parser, Scope symbols, KQFunction* enclosing, std::int64_t iterateLevel);
    ~KQIterate() override;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;

  protected:
    // keyword '(' expr ')' statement, with the keyword's name in the messages.
    bool parseLoop(const char* keyword);

    std::unique_ptr<KQStatement> whileClause_;
    std::unique_ptr<KQExpression> expr_;
};

// repeat -> 'repeat' '(' expr ')' statement
class KQRepeat : public KQIterate {
  public:
    using KQIterate::KQIterate;
    bool parse() override;
    ValuePtr execute(RuntimeStack& stack, bool asReference) override;
};

}  // namespace kq
