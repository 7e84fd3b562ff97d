// The KQ lexer: tokens, marks, error records (see parser.hpp). Numbers and gauges are
// scanned in lexer_numbers.cpp.

#include "language/parser.hpp"

#include <array>
#include <utility>

#include "language/character_classes.hpp"
#include "language/text_format.hpp"
#include "language/type_codes.hpp"

namespace kq {

namespace {

// Turns the program text into tokens one at a time and collects the compile errors. nextToken
// looks at the class of the byte at pos_, hands over to a scanning method and stores the answer in
// token_, while the token's text or number waits in string_, integerValue_ or realValue_ until a
// later token overwrites it. A scan starts with newCompile, or with rewind and then nextToken,
// because offsets and line numbers are counted from there. The error methods record the start of
// the current or previous token and can skip to the next line, so that a parse can go on after a
// mistake.
struct Keyword {
    std::string_view text;
    tok::Code code;
};

// Type names carry type codes and statement words carry tok codes, both returned as plain tokens,
// so a parser can compare a token with a type code directly. The spellings float and real give the
// same code, so later stages cannot tell which one was written.
constexpr std::array<Keyword, 17> kKeywords{{
    {"model", type::kModel},
    {"control", type::kControl},
    {"int", type::kInt},
    {"real", type::kReal},
    {"float", type::kReal},
    {"string", type::kString},
    {"element", type::kElement},
    {"coaxtype", type::kCoax},
    {"vector", type::kVector},
    {"transform", type::kTransform},
    {"void", type::kVoid},
    {"if", tok::kIf},
    {"else", tok::kElse},
    {"while", tok::kWhile},
    {"repeat", tok::kRepeat},
    {"break", tok::kBreak},
    {"return", tok::kReturn},
}};

// Compares whole words, case included, so "If" or "models" stay identifiers.
tok::Code keywordCode(std::string_view text) {
    for (const Keyword& k : kKeywords) {
        if (k.text == text) return k.code;
    }
    return tok::kIdentifier;
}

}  // namespace

// The public way in is pass 2, the main pass; a subclass picks another pass through the protected
// constructor.
KQParser::KQParser(std::string_view text, KQCompiler* compiler) : KQParser(text, compiler, 2) {}

// source_ is a std::string, so the text is copied and the caller's view need not outlive this
// call.
KQParser::KQParser(std::string_view text, KQCompiler* compiler, std::int64_t pass)
    : compiler_(compiler), source_(text), pass_(pass) {
    errors_.reserve(16);
}

unsigned char KQParser::peek(std::size_t ahead) const {
    const std::size_t at = pos_ + ahead;
    // Past the end the answer is 0, just as for a zero byte in the text, so callers must ask
    // atEnd() to tell them apart. The cast keeps bytes above 127 positive where char is signed.
    return at < source_.size() ? static_cast<unsigned char>(source_[at]) : 0;
}

void KQParser::step() {
    // Doing nothing at the end keeps a scanning loop from pushing pos_ past the text.
    if (atEnd()) return;
    if (source_[pos_] == '\n') ++line_;
    ++pos_;
}

// Leaves errors_ alone, so callers clear it themselves. The mark is dropped too: popMark after
// this goes to the start of the text, not to an old place.
void KQParser::rewind() {
    pos_ = 0;
    line_ = 1;
    needAdvance_ = false;
    mark_ = Mark{};
    tokenLine_ = previousTokenLine_ = 1;
    tokenStart_ = previousTokenStart_ = 0;
    nesting_ = 0;
    nestingExceeded_ = false;
    tokenReported_ = false;
    arrayElements_ = 0;
}

tok::Code KQParser::newCompile() {
    errors_.clear();
    rewind();
    return nextToken();
}

tok::Code KQParser::nextToken() {
    // Saved before the scan moves on, for setErrorInPreviousLine.
    previousTokenLine_ = tokenLine_;
    previousTokenStart_ = tokenStart_;
    tokenReported_ = false;
    if (needAdvance_) {
        needAdvance_ = false;
        step();
    }
    for (;;) {
        const unsigned char c = peek();
        // For operators the class is the token code itself, which is why the cases mix charclass
        // and tok names and cls can be passed on as the token.
        const std::int64_t cls = classOf(c);
        // Set again in each round, so blanks, comments and stray bytes in front of a token do not
        // count as its start.
        tokenLine_ = line_;
        tokenStart_ = pos_;
        switch (cls) {
            case charclass::kBlank:
                step();
                continue;
            case charclass::kNone:
                if (atEnd()) return token_ = tok::kEnd;
                // At least one byte is stepped over here, so the loop cannot stall on the same
                // place.
                strayBytes();
                continue;
            case charclass::kLetter:
                return token_ = parseSymbol();
            case charclass::kDigit:
                return token_ = parseNumber(false);
            case charclass::kPound:
                return token_ = parsePoundNumber();
            case charclass::kDot:
                // ".5" is a number, while the dot in "a.b" is a token of its own.
                if (classOf(peek(1)) == charclass::kDigit) return token_ = parseNumber(false);
                step();
                return token_ = tok::kDot;
            case tok::kString:
                return token_ = parseString();
            case tok::kSlash:
                if (peek(1) == '/') {
                    while (!atEnd() && peek() != '\n') step();
                    // The line feed is left for the next round, so that it is counted like any
                    // other.
                    continue;
                }
                return token_ = operatorToken(tok::kSlash, 1);
            case charclass::kBang:
                if (peek(1) == '=') return token_ = operatorToken(tok::kNe, 2);
                step();
                // Nothing is recorded here and tokenReported_ stays false, so setError on this
                // token still adds the parser's own message.
                return token_ = tok::kLexError;
            case tok::kLt:
            case tok::kGt:
            case tok::kAssign:
                if (peek(1) == '=') {
                    const tok::Code two = cls == tok::kLt ? tok::kLe : cls == tok::kGt ? tok::kGe : tok::kEq;
                    return token_ = operatorToken(two, 2);
                }
                return token_ = operatorToken(cls, 1);
            case tok::kMinus:
            case tok::kPlus:
                // The longer operator wins: "+++" gives an increment and then a plus, while "- -"
                // gives two minus tokens.
                if (peek(1) == c)
                    return token_ = operatorToken(cls == tok::kMinus ? tok::kDecrement : tok::kIncrement, 2);
                return token_ = operatorToken(cls, 1);
            default:
                return token_ = operatorToken(cls, 1);
        }
    }
}

// Operators leave the position on their last byte with a step pending, so the byte after
// them is looked at only when the next token is asked for.
tok::Code KQParser::operatorToken(tok::Code code, std::size_t length) {
    // For "==" at offsets 2 and 3 one step is made, pos_ rests on 3, and the next nextToken moves
    // on to 4.
    for (std::size_t i = 1; i < length; ++i) step();
    needAdvance_ = true;
    return code;
}

// A run of bytes that can start no token (control characters, $ ' : ? @ \ ^ ` ~, bytes
// above 127, a zero byte inside the text) is one error naming it; lexing goes on after it.
tok::Code KQParser::strayBytes() {
    const std::size_t start = pos_;
    while (!atEnd() && classOf(peek()) == charclass::kNone) step();
    const std::size_t n = pos_ - start;
    std::string what;
    const auto first = static_cast<unsigned char>(source_[start]);
    if (n == 1 && first >= 0x21 && first < 0x7f) {
        what = format("stray character '%c' in program", first);
    } else {
        what = n == 1 ? "stray byte" : "stray bytes";
        // At most four bytes are listed: the five bytes 1 to 5 give "stray bytes 0x01 0x02 0x03
        // 0x04 ... in program".
        for (std::size_t i = 0; i < n && i < 4; ++i) {
            what += format(" 0x%02X", static_cast<unsigned char>(source_[start + i]));
        }
        if (n > 4) what += " ...";
        what += " in program";
    }
    if (pass_ == 2) errors_.push_back(KQError::errorWithPointer(start, what, tokenLine_));
    return tok::kLexError;
}

// Records a lexical error (main pass only) and skips the rest of its line, leaving the
// position on the line feed so that the next token starts on the next line.
tok::Code KQParser::lexicalError(const std::string& message, tok::Code answer) {
    if (pass_ == 2) {
        errors_.push_back(KQError::errorWithPointer(tokenStart_, message, tokenLine_));
        // Tells setError that this token has its message already, so the parser does not add a
        // second one.
        tokenReported_ = true;
        while (!atEnd() && peek() != '\n') step();
    }
    needAdvance_ = false;
    return answer;
}

tok::Code KQParser::parseSymbol() {
    string_.clear();
    while (string_.size() < kMaxIdentifier) {
        const std::int64_t cls = classOf(peek());
        // Digits are accepted as well, since nextToken comes here only when the first byte is a
        // letter.
        if (cls != charclass::kLetter && cls != charclass::kDigit) break;
        string_.push_back(static_cast<char>(peek()));
        step();
    }
    return keywordCode(string_);
}

// No escapes; a literal ends at its closing quote on the same line. Text beyond 250 bytes
// is dropped with an error, but the scan still runs on to the closing quote so that the
// rest of the literal is never read as code.
tok::Code KQParser::parseString() {
    step();
    string_.clear();
    bool truncated = false;
    for (;;) {
        const unsigned char c = peek();
        // Testing for the line end limits a missing quote to one line instead of swallowing the
        // program. atEnd() is asked because a zero byte inside a literal is ordinary text.
        if (atEnd() || c == '\n' || c == '\r') {
            return lexicalError("unterminated string (missing ending double quote)",
                                tok::kUnterminatedString);
        }
        if (c == '"') break;
        if (string_.size() < kMaxString) {
            string_.push_back(static_cast<char>(c));
        } else {
            truncated = true;
        }
        step();
    }
    step();
    // Recorded without lexicalError: the literal is closed and its first 250 bytes are kept, so
    // the rest of the line is still read as code.
    if (truncated && pass_ == 2) {
        errors_.push_back(KQError::errorWithPointer(
            tokenStart_, format("string constant longer than %zu characters", kMaxString), tokenLine_));
    }
    return tok::kString;
}

// There is one mark, and a second call replaces it. The pending step belongs to it: without that,
// going back to an operator's last byte would read the byte as a token again.
void KQParser::setMark() { mark_ = Mark{pos_, line_, needAdvance_}; }

tok::Code KQParser::popMark() {
    // Only the place in the text goes back; errors, nesting depth and array counts keep what the
    // abandoned stretch added.
    pos_ = mark_.pos;
    line_ = mark_.line;
    needAdvance_ = mark_.needAdvance;
    return nextToken();
}

tok::Code KQParser::flushline() {
    // The loop itself walks off the operator's last byte, so the pending step is used up.
    needAdvance_ = false;
    while (!atEnd() && peek() != '\n') step();
    return nextToken();
}

tok::Code KQParser::setError(const std::string& message, bool flush) {
    // A token the lexer refused is reported once, by the lexer.
    const bool reported = tokenReported_ && (token_ == tok::kLexError || token_ == tok::kUnterminatedString);
    // Once the nesting limit was passed, the failures of the enclosing constructs add nothing,
    // though a flush is still carried out.
    if (!reported && !nestingExceeded_)
        errors_.push_back(KQError::errorWithPointer(tokenStart_, message, tokenLine_));
    return flush ? flushline() : token_;
}

tok::Code KQParser::setPass2Error(const std::string& message, bool flush) {
    // Outside the main pass even a requested flush is left out, and the current token is answered.
    if (pass_ != 2) return token_;
    return setError(message, flush);
}

tok::Code KQParser::setErrorInPreviousLine(const std::string& message, bool flush) {
    // Suits a fault noticed one token late, such as a missing end of statement seen only on the
    // next line. A flush still skips the current line, not the previous one.
    errors_.push_back(KQError::errorWithPointer(previousTokenStart_, message, previousTokenLine_));
    return flush ? flushline() : token_;
}

void KQParser::mergeErrors(const ErrorList& list) {
    if (list.empty()) return;
    const std::size_t own = errors_.size();
    for (const KQError& e : list) {
        bool sameLine = false;
        for (std::size_t i = 0; i < own; ++i) {
            if (errors_[i].line() == e.line()) {
                sameLine = true;
                break;
            }
        }
        if (!sameLine) errors_.push_back(e);
    }
}

// Identifier and constant texts come from the lexer's latest values, not from the code, so call
// this before reading another token.
std::string KQParser::tokenType(tok::Code code) const {
    switch (code) {
        case type::kVoid:
            return "void type definition";
        case type::kModel:
            return "model()";
        case type::kControl:
            return "control()";
        case tok::kIdentifier:
            return format("identifier %s", string_.c_str());
        case tok::kIntConstant:
            return format("integer constant %ld", static_cast<long>(integerValue_));
        case tok::kRealConstant:
            return format("real constant %f", realValue_);
        case tok::kDot:
            return "dot";
        case tok::kOr:
            return "logical OR";
        case tok::kAnd:
            return "logical AND";
        case tok::kEq:
            return "logical EQ";
        case tok::kNe:
            return "logical NE";
        case tok::kComma:
            return "comma";
        case tok::kSemicolon:
            return "semicolon";
        case tok::kLParen:
            return "left parenthesis";
        case tok::kRParen:
            return "right parenthesis";
        case tok::kLBrace:
            return "left brace";
        case tok::kRBrace:
            return "right brace";
        case tok::kMinus:
            return "minus";
        case tok::kPlus:
            return "plus";
        case tok::kIncrement:
            return "increment";
        case tok::kDecrement:
            return "decrement";
        case tok::kLBracket:
            return "left bracket";
        case tok::kRBracket:
            return "right bracket";
        case tok::kAssign:
            return "assignment";
        default:
            return format("token 0x%lx", static_cast<unsigned long>(code));
    }
}

}  // namespace kq
