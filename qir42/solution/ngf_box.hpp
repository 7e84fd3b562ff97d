// The listing box that describes a numerical Green's function file just read, and the
// table of the file segments' end points.
#pragma once

#include <string>

namespace qir42 {

// card_text: the GF card's text; print_flag non-zero adds the segment table; k the
// number of symmetric sections.
void print_ngf_box(const std::string& card_text, int print_flag, int k);

}  // namespace qir42
