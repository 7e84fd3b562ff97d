#pragma once
// Token codes of the KQ lexer. Type keywords use their type codes (type_codes.hpp); the
// operator classes double as the character classes of the bytes that start them.

#include <cstdint>

namespace kq::tok {

using Code = std::int64_t;

constexpr Code kEnd = 0;
constexpr Code kLexError = -1;
constexpr Code kUnterminatedString = -2;
constexpr Code kIdentifier = 257;
constexpr Code kIntConstant = 258;
constexpr Code kRealConstant = 259;
constexpr Code kDot = 261;
constexpr Code kOr = 513;   // |
constexpr Code kAnd = 514;  // &
constexpr Code kEq = 515;
constexpr Code kNe = 516;
constexpr Code kLt = 517;
constexpr Code kLe = 518;
constexpr Code kGt = 519;
constexpr Code kGe = 520;
constexpr Code kComma = 1025;
constexpr Code kSemicolon = 1026;
constexpr Code kLParen = 1027;
constexpr Code kRParen = 1028;
constexpr Code kString = 1029;
constexpr Code kLBrace = 1030;
constexpr Code kRBrace = 1031;
constexpr Code kMinus = 1032;
constexpr Code kPlus = 1033;
constexpr Code kStar = 1034;
constexpr Code kSlash = 1035;
constexpr Code kPercent = 1036;
constexpr Code kIncrement = 1037;
constexpr Code kDecrement = 1038;
constexpr Code kLBracket = 1042;
constexpr Code kRBracket = 1043;
constexpr Code kIf = 2049;
constexpr Code kElse = 2050;
constexpr Code kWhile = 2051;
constexpr Code kBreak = 2052;
constexpr Code kRepeat = 2053;
constexpr Code kReturn = 2055;
constexpr Code kAssign = 4097;

// Token codes 64-127 are type keywords; 2048-2111 are statement keywords.
constexpr bool isTypeKeyword(Code c) { return c >= 64 && c <= 127; }
constexpr bool isStatementKeyword(Code c) { return c >= 2048 && c <= 2111; }

}  // namespace kq::tok
