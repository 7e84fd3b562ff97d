#pragma once
// Number and card formatting for generated card decks. Every real field of a generated
// card is exactly ten columns from one of two formatters, chosen by sign and magnitude
// so that the number keeps as many digits as ten columns allow; formatLoadField is the
// variant for load and termination values (small values are never rounded to zero there).
//
// Both formatters keep at least one leading blank so that neighbouring fields never
// touch: a solver that splits a card at blanks must see every field. When an exponent
// needs three digits, the mantissa gives up one digit instead of the blank.
//
// All formatting runs in the C locale whatever the process locale is.

#include <cstdarg>
#include <string>

namespace kq {

std::string formatCardField(double x);
std::string formatLoadField(double x);

// printf-style formatting into a string in the C locale (the card texts of every writer).
std::string cardFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kq
