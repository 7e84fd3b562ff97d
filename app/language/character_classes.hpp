#pragma once
// The lexer's class of every byte: blanks, letters, digits, the bytes that start an
// operator (their class is the operator's token code) and class 0 for every byte that can
// start no token.

#include <array>
#include <cstdint>

#include "language/tokens.hpp"

namespace kq {

namespace charclass {
constexpr std::int64_t kNone = 0;
constexpr std::int64_t kBlank = 1;
constexpr std::int64_t kLetter = 257;
constexpr std::int64_t kDigit = 258;
constexpr std::int64_t kPound = 260;
constexpr std::int64_t kDot = 261;
constexpr std::int64_t kBang = 516;
}  // namespace charclass

constexpr std::array<std::int64_t, 256> makeCharacterClasses() {
    std::array<std::int64_t, 256> c{};
    c['\t'] = c['\n'] = c['\r'] = c[' '] = charclass::kBlank;
    for (int b = 'A'; b <= 'Z'; ++b) c[b] = charclass::kLetter;
    for (int b = 'a'; b <= 'z'; ++b) c[b] = charclass::kLetter;
    c['_'] = charclass::kLetter;
    for (int b = '0'; b <= '9'; ++b) c[b] = charclass::kDigit;
    c['#'] = charclass::kPound;
    c['.'] = charclass::kDot;
    c['|'] = tok::kOr;
    c['&'] = tok::kAnd;
    c['!'] = charclass::kBang;
    c['<'] = tok::kLt;
    c['>'] = tok::kGt;
    c[','] = tok::kComma;
    c[';'] = tok::kSemicolon;
    c['('] = tok::kLParen;
    c[')'] = tok::kRParen;
    c['"'] = tok::kString;
    c['{'] = tok::kLBrace;
    c['}'] = tok::kRBrace;
    c['-'] = tok::kMinus;
    c['+'] = tok::kPlus;
    c['*'] = tok::kStar;
    c['/'] = tok::kSlash;
    c['%'] = tok::kPercent;
    c['['] = tok::kLBracket;
    c[']'] = tok::kRBracket;
    c['='] = tok::kAssign;
    return c;
}

inline constexpr std::array<std::int64_t, 256> kCharacterClasses = makeCharacterClasses();

inline std::int64_t classOf(unsigned char c) { return kCharacterClasses[c]; }

}  // namespace kq
