// The lexer: token sequences, number constants with suffixes and gauges, strings,
// comments, lexical errors with their true lines, and the pass-1 silence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/parser.hpp"
#include "language/type_codes.hpp"

namespace kq {
namespace {

// Every token code up to the end of the text, as "c1 c2 ...".
std::string tokens(KQParser& p) {
    std::string out;
    // newCompile answers the first token and nextToken each later one, so one loop serves both.
    // The cap of 1000 ends it if the lexer keeps answering codes other than kEnd, and the
    // comparison then fails instead of hanging.
    for (tok::Code t = p.newCompile(), n = 0; t != tok::kEnd && n < 1000; t = p.nextToken(), ++n) {
        // The space goes before each code but the first, so a text without tokens gives "" and no
        // result ends in a space.
        out += (out.empty() ? "" : " ") + std::to_string(t);
    }
    return out;
}

std::string tokens(const std::string& src) {
    KQParser p(src, nullptr);
    return tokens(p);
}

TEST(Lexer, TokenSequences) {
    // "||" is the code of "|" twice, not a code of its own. In "3nodes" the number takes the n as
    // its suffix and leaves the identifier "odes", while in "2e3u" no suffix is taken after an
    // exponent, so u becomes an identifier. Keywords are case-sensitive, which makes Int and IF
    // identifiers.
    struct Case {
        const char* src;
        const char* expected;
    } cases[] = {
        {"a==b", "257 515 257"},
        {"a!b", "257 -1 257"},
        {"a=!b", "257 4097 -1 257"},
        {"a != b", "257 516 257"},
        {"i++", "257 1037"},
        {"x--1", "257 1038 258"},
        {"x|y", "257 513 257"},
        {"x||y", "257 513 513 257"},
        {"x&&y", "257 514 514 257"},
        {"a<b<=c>d>=e", "257 517 257 518 257 519 257 520 257"},
        {"( ) { } [ ] , ; + - * / %", "1027 1028 1030 1031 1042 1043 1025 1026 1033 1032 1034 1035 1036"},
        {"v.x", "257 261 257"},
        {"model control int real float string element coaxtype vector transform void",
         "75 76 66 67 67 68 69 78 70 71 72"},
        {"if else while repeat break return", "2049 2050 2051 2053 2052 2055"},
        {"Int IF _x1", "257 257 257"},
        {"a // comment ; ; ;\nb", "257 257"},
        {"a // last line without a line feed", "257"},
        {"\"text\" x", "1029 257"},
        {"3nodes", "259 257"},
        {"2e3u", "259 257"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(tokens(c.src), c.expected);
    }
}

TEST(Lexer, NumberConstants) {
    // A point, an exponent, a suffix or a gauge makes the constant real, even after whole digits.
    // Gauges come out as a wire radius in metres: for #14 the diameter of 0.0641 inch times
    // 0.0254, halved, is about 0.000814.
    struct Case {
        const char* src;
        tok::Code code;
        // Holds integer expectations too and is cast back for them, which is exact only up to
        // 2^53. The wrapping row therefore stores its result, 2^64 + 1 modulo 2^64 = 1, and not
        // the number in the text.
        double value;
    } cases[] = {
        {"12", 258, 12},
        {"12.", 259, 12.0},
        {".5", 259, 0.5},
        {"1.5e3", 259, 1500.0},
        {"2E-2", 259, 0.02},
        {"1e+2", 259, 100.0},
        {"10\"", 259, 10 * 0.0254},
        {"2'", 259, 2 * 0.3048},
        {"100p", 259, 100 * 1e-12},
        {"3n", 259, 3e-9},
        {"4.7u", 259, 4.7e-6},
        {"4.7\xC2\xB5", 259, 4.7e-6},
        {"2.5'", 259, 2.5 * 0.3048},
        {"#14", 259, 0.0641 * 0.0254 * 0.5},
        {"# 14", 259, 0.0641 * 0.0254 * 0.5},
        {"#0", 259, 0.3249 * 0.0254 * 0.5},
        {"#40", 259, 0.0031 * 0.0254 * 0.5},
        {"18446744073709551617", 258, 1},  // wraps modulo 2^64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        KQParser p(c.src, nullptr);
        ASSERT_EQ(p.newCompile(), c.code);
        if (c.code == tok::kIntConstant) {
            EXPECT_EQ(p.tokenInt(), static_cast<std::int64_t>(c.value));
            EXPECT_EQ(p.constantType(), 66);
        } else {
            // Compares within a few units in the last place, so the lexer may multiply by its
            // scale factors in another order than the table does.
            EXPECT_DOUBLE_EQ(p.tokenReal(), c.value);
            EXPECT_EQ(p.constantType(), 67);
        }
        // The one token must use up the whole text; a suffix left behind would show up here as an
        // identifier.
        EXPECT_EQ(p.nextToken(), tok::kEnd);
        EXPECT_TRUE(p.errors().empty());
    }
}

struct ErrorCase {
    const char* src;
    const char* tokens;  // the codes the main pass answers
    // Line (counted from 1) and full message of each error, in the order reported.
    std::vector<std::pair<std::int64_t, std::string>> errors;
};

// Three ways of recovering are pinned down. A malformed number or "#" answers -1 and drops the
// rest of its line, so the semicolon after "3e" never appears. An open string answers -2 and
// lexing resumes on the next line. A stray character gives no token at all, and the rest of its
// line is still lexed.
TEST(Lexer, LexicalErrorsNameTheFaultAndItsLine) {
    const ErrorCase cases[] = {
        {"x = 3e;\ny", "257 4097 -1 257", {{1, "Missing exponent after E in real number"}}},
        {"#14.5 a\nb", "-1 257", {{1, "AWG number cannot have a decimal point"}}},
        {"#x\nb", "-1 257", {{1, "# not used for AWG wire size or #include"}}},
        {"#include \"a.kq\"\nb", "-1 257", {{1, "# not used for AWG wire size or #include"}}},
        {"a\n#41 b\nc", "257 -1 257", {{2, "AWG wire gauge 41 is outside the wire table (0 to 40)"}}},
        {"#99999999999999999999999",
         "-1",
         {{1, "AWG wire gauge 99999999999999999999999 is outside the wire table (0 to 40)"}}},
        {"s = \"open\nnext", "257 4097 -2 257", {{1, "unterminated string (missing ending double quote)"}}},
        {"s = \"open to the end", "257 4097 -2", {{1, "unterminated string (missing ending double quote)"}}},
        {"int a;\n$\nint b;", "66 257 1026 66 257 1026", {{2, "stray character '$' in program"}}},
        {"a\n\n  5\xC2\xB5;", "257 258 1026", {{3, "stray bytes 0xC2 0xB5 in program"}}},
        {"x @ y", "257 257", {{1, "stray character '@' in program"}}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.src);
        KQParser p(c.src, nullptr);
        // Must come before the checks on errors(), because the list fills only as the tokens are
        // drawn.
        EXPECT_EQ(tokens(p), c.tokens);
        // Fatal on a mismatch, since the loop below indexes both lists by the expected count.
        ASSERT_EQ(p.errors().size(), c.errors.size());
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            EXPECT_EQ(p.errors()[i].line(), c.errors[i].first);
            EXPECT_EQ(p.errors()[i].string(), c.errors[i].second);
        }
    }
}

TEST(Lexer, ZeroByteInsideTheTextIsAStrayByte) {
    // The explicit length of 3 keeps the zero byte and the b; built from the bare literal, the
    // string would end after a.
    KQParser p(std::string("a\0b", 3), nullptr);
    EXPECT_EQ(tokens(p), "257 257");
    ASSERT_EQ(p.errors().size(), 1u);
    EXPECT_EQ(p.errors()[0].string(), "stray byte 0x00 in program");
}

TEST(Lexer, LongStringsAreCutButNeverLexedAsCode) {
    // The quoted text is 307 characters long, and its tail would read as an assignment if lexing
    // resumed at the cut. A single 1029 followed by the code for t shows that the excess is
    // skipped up to the closing quote.
    const std::string body(300, 'q');
    KQParser p("s = \"" + body + " x = 1;\" t", nullptr);
    EXPECT_EQ(tokens(p), "257 4097 1029 257");
    ASSERT_EQ(p.errors().size(), 1u);
    EXPECT_EQ(p.errors()[0].string(), "string constant longer than 250 characters");

    // The limit is inclusive: exactly 250 characters pass whole and without an error.
    KQParser exact("\"" + std::string(250, 'w') + "\"", nullptr);
    EXPECT_EQ(exact.newCompile(), tok::kString);
    EXPECT_EQ(exact.tokenString().size(), 250u);
    EXPECT_TRUE(exact.errors().empty());
}

TEST(Lexer, IdentifiersAreCutAt127Characters) {
    // Unlike a long string, a long identifier loses nothing: 130 characters become one token of
    // 127 and a second one of the remaining 3, "aaa".
    KQParser p(std::string(130, 'a'), nullptr);
    ASSERT_EQ(p.newCompile(), tok::kIdentifier);
    EXPECT_EQ(p.tokenString().size(), 127u);
    ASSERT_EQ(p.nextToken(), tok::kIdentifier);
    EXPECT_EQ(p.tokenString(), "aaa");
}

TEST(Lexer, LinesCountEveryLineFeed) {
    struct Case {
        const char* src;
        std::int64_t lineOfLast;
    } cases[] = {
        {"\nx", 2},          {"x = a +\n 5\n;", 3}, {"a = 5\n\n\n;", 4},
        {"#14\n\n;", 3},     {"# \n 14\n;", 3},     {"a // c\n// d\n;", 3},
        {"b = \"s\"\n;", 2}, {"c = 1.5e3\n;", 2},   {"a\r\n;", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        KQParser p(c.src, nullptr);
        // Stops at the first semicolon, or at the end for the row that has none. Either way line()
        // must already count the line feeds passed on the way, with "\r\n" counting once.
        tok::Code t = p.newCompile();
        while (t != tok::kSemicolon && t != tok::kEnd) t = p.nextToken();
        EXPECT_EQ(p.line(), c.lineOfLast);
        p.setError("here", false);
        EXPECT_EQ(p.errors().back().line(), c.lineOfLast);
    }
}

TEST(Lexer, MarksRestorePositionAndLine) {
    KQParser p("int\nx\n(", nullptr);
    EXPECT_EQ(p.newCompile(), 66);
    p.setMark();
    EXPECT_EQ(p.nextToken(), tok::kIdentifier);
    EXPECT_EQ(p.nextToken(), tok::kLParen);
    EXPECT_EQ(p.line(), 3);
    // popMark answers the token after the mark, not the one that was current when it was set: the
    // mark was made on "int", and x is lexed again with its line going back from 3 to 2.
    EXPECT_EQ(p.popMark(), tok::kIdentifier);
    EXPECT_EQ(p.line(), 2);
    EXPECT_EQ(p.nextToken(), tok::kLParen);
    EXPECT_EQ(p.line(), 3);
}

TEST(Lexer, ErrorRecordsAndFlush) {
    KQParser p("a b c\nd e\n", nullptr);
    p.newCompile();
    EXPECT_EQ(p.setError("kept", false), tok::kIdentifier);
    EXPECT_EQ(p.tokenString(), "a");
    EXPECT_EQ(p.setError("flushed", true), tok::kIdentifier);
    EXPECT_EQ(p.tokenString(), "d");
    EXPECT_EQ(p.line(), 2);
    p.nextToken();
    EXPECT_EQ(p.setErrorInPreviousLine("previous", false), tok::kIdentifier);
    ASSERT_EQ(p.errors().size(), 3u);
    EXPECT_EQ(p.errors()[1].line(), 1);
    EXPECT_EQ(p.errors()[2].line(), 2);

    ErrorList preparsed;
    preparsed.push_back(KQError::errorWithPointer(0, "same line", 1));
    preparsed.push_back(KQError::errorWithPointer(0, "new line", 7));
    p.mergeErrors(preparsed);
    ASSERT_EQ(p.errors().size(), 4u);
    EXPECT_EQ(p.errors()[3].string(), "new line");

    // With no errors of its own the parser takes both.
    KQParser empty("", nullptr);
    empty.mergeErrors(preparsed);
    EXPECT_EQ(empty.errors().size(), 2u);
}

TEST(Lexer, TokenDescriptions) {
    KQParser p("name 42 2.5", nullptr);
    p.newCompile();
    // For identifiers and constants the description includes the current token's text or value, so
    // the parser has to stand on that token when it is asked.
    EXPECT_EQ(p.tokenType(tok::kIdentifier), "identifier name");
    p.nextToken();
    EXPECT_EQ(p.tokenType(tok::kIntConstant), "integer constant 42");
    p.nextToken();
    EXPECT_EQ(p.tokenType(tok::kRealConstant), "real constant 2.500000");
    EXPECT_EQ(p.tokenType(tok::kSemicolon), "semicolon");
    // A code without a description of its own is shown in hexadecimal: 1034 is 0x40a.
    EXPECT_EQ(p.tokenType(tok::kStar), "token 0x40a");
    EXPECT_EQ(p.tokenType(type::kControl), "control()");
}

}  // namespace
}  // namespace kq
