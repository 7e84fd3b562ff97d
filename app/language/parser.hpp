#pragma once
// KQParser: the KQ lexer and the compile's error list. It turns the include-expanded
// source into tokens on demand of the recursive-descent parse (and of the pre-parser, a
// subclass that runs as pass 1), and records compile errors as KQError records.
//
// Lines are counted exactly: every line feed the scanner steps over adds one, whatever
// token it belongs to, and each token remembers the line it starts on, so an error names
// the true source line of the token where it was found. Lexical errors name what went
// wrong (a stray byte, an unterminated or too long string, a gauge outside the wire table)
// and skip the rest of their line; nothing is ever silently dropped.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/stack_guard.hpp"
#include "language/tokens.hpp"

namespace kq {

class KQCompiler;

class KQError {
  public:
    static KQError errorWithPointer(std::size_t offset, std::string message, std::int64_t line) {
        return KQError(offset, std::move(message), line);
    }
    std::size_t pointer() const { return offset_; }  // offset into the source
    const std::string& string() const { return message_; }
    std::int64_t line() const { return line_; }
    // Where the error stands in the files the text was expanded from: the included file
    // (empty for the main text) and the line in it; set by the compile driver.
    const std::string& file() const { return file_; }
    std::int64_t fileLine() const { return fileLine_ ? fileLine_ : line_; }
    void setLocation(std::string file, std::int64_t fileLine) {
        file_ = std::move(file);
        fileLine_ = fileLine;
    }

  private:
    KQError(std::size_t offset, std::string message, std::int64_t line)
        : offset_(offset), message_(std::move(message)), line_(line) {}
    std::size_t offset_;
    std::string message_;
    std::int64_t line_;
    std::string file_;
    std::int64_t fileLine_ = 0;
};

using ErrorList = std::vector<KQError>;

class KQParser {
  public:
    static constexpr std::size_t kMaxIdentifier = 127;
    static constexpr std::size_t kMaxString = 250;

    KQParser(std::string_view text, KQCompiler* compiler);
    virtual ~KQParser() = default;
    KQParser(const KQParser&) = delete;
    KQParser& operator=(const KQParser&) = delete;

    // Empties the error list, goes back to the start of the text, answers the first token.
    tok::Code newCompile();
    tok::Code nextToken();

    tok::Code token() const { return token_; }
    const std::string& tokenString() const { return string_; }
    std::int64_t tokenInt() const { return integerValue_; }
    double tokenReal() const { return realValue_; }
    // 66 after an integer constant, 67 after a real constant.
    std::int64_t constantType() const { return tokenType_; }
    // Line of the current token.
    std::int64_t line() const { return tokenLine_; }
    std::int64_t pass() const { return pass_; }
    KQCompiler* compiler() const { return compiler_; }
    const ErrorList& errors() const { return errors_; }
    std::string_view source() const { return source_; }

    void setMark();
    // Back to the mark (position, line and pending step) and answers the token there.
    tok::Code popMark();
    // Skips the rest of the current line and answers the first token after it.
    tok::Code flushline();
    // Records an error at the current token; with flush the rest of the line is skipped
    // and the next token answered, otherwise the current token.
    tok::Code setError(const std::string& message, bool flush);
    // The same, in the main pass only.
    tok::Code setPass2Error(const std::string& message, bool flush);
    // The same with the line of the token before the current one.
    tok::Code setErrorInPreviousLine(const std::string& message, bool flush);
    // Appends the pre-parser's errors that fall on lines without an error of this list.
    void mergeErrors(const ErrorList& list);
    // A short description of a token for messages.
    std::string tokenType(tok::Code code) const;
    ErrorList& mutableErrors() { return errors_; }

    // Depth of the constructs being parsed (see ParseNesting); once the limit was
    // passed, the enclosing constructs fail without messages of their own. A thread whose
    // stack is nearly used up answers a depth beyond any limit.
    int enterNesting() {
        ++nesting_;
        return stackNearlyExhausted() ? INT_MAX : nesting_;
    }
    void leaveNesting() { --nesting_; }
    bool nestingExceeded() const { return nestingExceeded_; }
    // Counts n more declared array elements; false (counting nothing) past limit.
    bool reserveArrayElements(std::int64_t n, std::int64_t limit) {
        if (n > limit - arrayElements_) return false;
        arrayElements_ += n;
        return true;
    }
    void setNestingExceeded() { nestingExceeded_ = true; }

  protected:
    KQParser(std::string_view text, KQCompiler* compiler, std::int64_t pass);
    void rewind();
    ErrorList errors_;

  private:
    unsigned char peek(std::size_t ahead = 0) const;
    bool atEnd() const { return pos_ >= source_.size(); }
    // Moves one byte on, counting a line feed stepped over.
    void step();
    tok::Code lexicalError(const std::string& message, tok::Code answer);
    tok::Code strayBytes();
    tok::Code parseSymbol();
    tok::Code parseString();
    tok::Code parseNumber(bool gauge);
    tok::Code parsePoundNumber();
    tok::Code checkIntScaleSuffix(double value, std::int64_t wrapped);
    tok::Code checkRealScaleSuffix(double x);
    tok::Code operatorToken(tok::Code code, std::size_t length);

    KQCompiler* compiler_;
    std::string source_;
    std::size_t pos_ = 0;
    std::int64_t line_ = 1;
    bool needAdvance_ = false;
    struct Mark {
        std::size_t pos = 0;
        std::int64_t line = 1;
        bool needAdvance = false;
    } mark_;
    tok::Code token_ = tok::kEnd;
    std::string string_;
    std::int64_t tokenType_ = 0;
    std::int64_t integerValue_ = 0;
    double realValue_ = 0.0;
    std::int64_t pass_;
    std::int64_t tokenLine_ = 1;
    std::int64_t previousTokenLine_ = 1;
    std::size_t tokenStart_ = 0;
    std::size_t previousTokenStart_ = 0;
    int nesting_ = 0;
    bool nestingExceeded_ = false;
    std::int64_t arrayElements_ = 0;
    // The lexer has already reported the problem of the current token (-1 or -2).
    bool tokenReported_ = false;
};

}  // namespace kq
