// Reading numbers from card fields as Fortran's Iw and Ew.d input editing does.
//
// The field is cut or blank-padded to w characters and its blanks are ignored; an empty
// field reads as 0. Iw takes an optional sign and digits and refuses values outside 32
// bits. Ew.d takes an optional sign, digits with an optional point and an optional
// exponent (E, D or Q and a signed integer, or a sign and digits alone); without a
// point the last d digits are the decimals. Conversion uses std::from_chars, so the
// C locale is not consulted. Overflow reads as an infinity, as Fortran does.
#pragma once

#include <string_view>

namespace qir42 {

bool read_integer_field(std::string_view field, int width, int& value);
bool read_real_field(std::string_view field, int width, int decimals, double& value);

}  // namespace qir42
