#pragma once
// KQCompiler: the compile of one run of one model document. Making it expands the
// #include directives, makes the lexer, the globals and the pre-parser over the expanded
// text, and has the model library make this compile's built-in library into the globals
// before any user symbol. precompile() enters every function header; compile() parses
// the program one top-level declaration at a time (the first error at top level ends the
// parse). The run controller then runs model() or control() through their symbols.
//
// The compiler owns every function node of the program; symbols only point at them.
// Parsing recurses up to the nesting limit (ParseNesting), so compile, like the run, on a
// model thread with a large stack (platform/large_stack_thread.hpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/include_expansion.hpp"
#include "language/library_services.hpp"
#include "language/parser.hpp"
#include "language/pre_parser.hpp"
#include "language/shell_services.hpp"
#include "language/symbol_table.hpp"

namespace kq {

class KQFunction;

class KQCompiler {
  public:
    // sourcePath: the text's own file (for relative includes; empty when it has none);
    // host: where include problems are posted (standard error when none).
    KQCompiler(std::string_view text, std::int64_t documentNumber, const KQSystemFactory& makeSystem,
               const std::string& sourcePath = std::string(), std::shared_ptr<KQHost> host = nullptr);
    ~KQCompiler();
    KQCompiler(const KQCompiler&) = delete;
    KQCompiler& operator=(const KQCompiler&) = delete;

    const std::shared_ptr<KQSystem>& system() const { return system_; }
    const std::shared_ptr<KQSymbolTable>& symbolTable() const { return globals_; }
    // The compile errors, each with the file and line it stands on.
    const ErrorList& parseErrors() const { return parser_->errors(); }
    bool precompile();
    bool compile();
    // The text that was compiled (expanded when the expansion succeeded).
    std::string_view compiledText() const { return parser_->source(); }
    std::int64_t documentNumber() const { return documentNumber_; }
    // The model() function, when the program has one.
    const KQFunction* modelFunction() const;

  private:
    bool externalDeclaration();
    bool parseFunction(TypeCode type);
    bool identifierlist(TypeCode type);
    void locateErrors();

    // The program (with its included files) is beyond kMaxExpandedBytes: nothing of it is
    // parsed, and compile() answers that one error.
    bool tooLarge_ = false;
    std::optional<ExpandedSource> preprocessed_;
    std::unique_ptr<KQParser> parser_;
    std::unique_ptr<KQPreParser> preParser_;
    std::shared_ptr<KQSymbolTable> globals_;
    std::shared_ptr<KQSystem> system_;
    tok::Code token_ = tok::kEnd;
    std::int64_t documentNumber_;
    std::vector<std::unique_ptr<KQFunction>> functions_;
};

// The library of a compile, for nodes that know only their parser's compiler.
std::shared_ptr<KQSystem> compilerSystem(const KQCompiler* compiler);

}  // namespace kq
