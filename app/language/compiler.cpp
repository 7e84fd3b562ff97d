// The compile driver (see compiler.hpp).

#include "language/compiler.hpp"

#include <cstdio>

#include "language/declaration_list.hpp"
#include "language/function_node.hpp"
#include "language/text_format.hpp"
#include "platform/c_locale.hpp"

namespace kq {

// Turns a program's text into a symbol table and a list of function nodes. The constructor expands
// the text and gives the same result to both parsers. precompile() then scans for function
// definitions, and compile() reads one external declaration after another until the text ends or
// one fails. precompile() has to run first for its errors to be merged by compile(), which finally
// maps errors in expanded text back to their file and line.
std::shared_ptr<KQSystem> compilerSystem(const KQCompiler* compiler) {
    return compiler ? compiler->system() : nullptr;
}

KQCompiler::KQCompiler(std::string_view text, std::int64_t documentNumber, const KQSystemFactory& makeSystem,
                       const std::string& sourcePath, std::shared_ptr<KQHost> host)
    : documentNumber_(documentNumber) {
    const ErrorPoster post = [&host](const std::string& message) {
        if (host) {
            host->postErrorMessage(message);
        } else {
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    };
    // The cap holds for the whole compiled text, whether it came from includes or not.
    tooLarge_ = text.size() > kMaxExpandedBytes;
    // The flag is passed by address because included text can push a small program over the limit
    // during expansion.
    if (!tooLarge_) preprocessed_ = preprocess(text, sourcePath, post, &tooLarge_);
    // Oversized text is replaced by an empty view, so neither parser reads it; compile() reports
    // the error. Expanded text is owned by preprocessed_, which this object keeps.
    const std::string_view compiled = tooLarge_       ? std::string_view()
                                      : preprocessed_ ? std::string_view(preprocessed_->text)
                                                      : text;
    parser_ = std::make_unique<KQParser>(compiled, this);
    // The table takes a pointer to the parser, so the parser must be created first.
    globals_ = std::make_shared<KQSymbolTable>(64, parser_.get());
    preParser_ = std::make_unique<KQPreParser>(compiled);
    // Comes last because the factory is given the symbol table. Without a factory system_ stays
    // null, which precompile() and compile() test for.
    if (makeSystem) system_ = makeSystem(*globals_, documentNumber);
}

KQCompiler::~KQCompiler() = default;

bool KQCompiler::precompile() {
    if (system_) system_->resetFarFieldDisplacement();
    preParser_->parseForFunctionDefinitions(*globals_);
    // The result does not reflect errors: they stay in preParser_ until compile() merges them.
    return true;
}

bool KQCompiler::compile() {
    // Stays in force until compile() returns, on each path. In the C locale the decimal separator
    // is a point.
    platform::ScopedCLocale cLocale;
    if (system_) system_->setHasFrequencyDependentNetwork(false);
    token_ = parser_->newCompile();
    if (tooLarge_) {
        parser_->setError(format("program text exceeds %zu bytes", kMaxExpandedBytes), false);
        return false;
    }
    bool stopped = false;
    while (parser_->token() != tok::kEnd) {
        // Parsing ends at the first declaration that fails; there is no attempt to resume after
        // it.
        if (!externalDeclaration()) {
            stopped = true;
            break;
        }
    }
    // A parse that stopped before the end of the text always leaves an error.
    if (stopped && parser_->errors().empty()) {
        parser_->setError(format("syntax error near %s", parser_->tokenType(parser_->token()).c_str()),
                          false);
    }
    // Merged only after the check above, which must see the main parser's errors alone. Locating
    // follows the merge so that the merged errors get their file and line too.
    parser_->mergeErrors(preParser_->errors());
    locateErrors();
    return parser_->errors().empty();
}

void KQCompiler::locateErrors() {
    // Without expanded text there is nothing to map, and the errors keep their own positions.
    if (!preprocessed_) return;
    for (KQError& e : parser_->mutableErrors()) {
        const SourceLocation where = locate(*preprocessed_, e.pointer());
        e.setLocation(where.file, where.line);
    }
}

// external -> model() | control() | TYPE NAME '(' ... | TYPE declaration
bool KQCompiler::externalDeclaration() {
    token_ = parser_->token();
    if (token_ == tok::kEnd) return false;
    if (token_ == type::kControl || token_ == type::kModel) return parseFunction(token_);
    if (tok::isTypeKeyword(token_)) {
        const TypeCode type = token_;
        // Two tokens of lookahead tell a function such as real f( from variables such as real a,
        // b;. popMark() then takes the parser back, because identifierlist() starts at the name.
        parser_->setMark();
        const tok::Code name = parser_->nextToken();
        if (name != tok::kIdentifier) {
            parser_->setError(format("syntax error, token = %s", parser_->tokenType(name).c_str()), true);
            return false;
        }
        const tok::Code after = parser_->nextToken();
        parser_->popMark();
        return after == tok::kLParen ? parseFunction(type) : identifierlist(type);
    }
    parser_->setError(format("syntax error in external declaration: %s", parser_->tokenType(token_).c_str()),
                      true);
    return false;
}

bool KQCompiler::parseFunction(TypeCode type) {
    auto node = std::make_unique<KQFunction>(*parser_, type, globals_, 0);
    if (!node->valid()) return false;
    const std::string& name = node->functionObject()->name();
    if (globals_->containsIdent(name)) {
        parser_->setError(format("function name '%s' previously defined", name.c_str()), true);
        return false;
    }
    // Registered before the body is parsed, so that the body can find its own function by name, as
    // recursion needs.
    globals_->addFunctionObject(node->functionObject());
    // Taken before the move, which leaves node empty. The object itself stays where it is, now
    // owned by functions_.
    KQFunction* function = node.get();
    functions_.push_back(std::move(node));
    const bool ok = function->parse();
    token_ = parser_->token();
    return ok;
}

// declaration -> NAME [ '[' INT ']' ] { ',' NAME [ '[' INT ']' ] } ';'
bool KQCompiler::identifierlist(TypeCode type) {
    if (parser_->token() != tok::kIdentifier) {
        parser_->setError("identifier expected in declaration list", false);
        return false;
    }
    for (;;) {
        // A copy, because nextToken() moves on to other token text before the name is used.
        const std::string name = parser_->tokenString();
        if (parser_->nextToken() == tok::kLBracket) {
            const SymbolPtr array = parseArrayDeclarator(*parser_, name, type);
            if (!array) return false;
            globals_->addObject(array);
            parser_->nextToken();
        } else {
            globals_->addObject(KQObject::initWithVariable(name, type));
        }
        switch (parseDeclarationSeparator(*parser_, false)) {
            case DeclarationSeparator::kNextName:
                // Continues the enclosing loop, not the switch: after a comma the next name is
                // read.
                continue;
            case DeclarationSeparator::kListEnd:
                return true;
            case DeclarationSeparator::kMissingName:
            case DeclarationSeparator::kBadSeparator:
                return false;
        }
        return false;
    }
}

// Returns null for a program without model(), which prepareModelRun() handles. The node stays
// owned by the compiler.
const KQFunction* KQCompiler::modelFunction() const {
    for (const auto& f : functions_) {
        if (f->isModel()) return f.get();
    }
    return nullptr;
}

}  // namespace kq
