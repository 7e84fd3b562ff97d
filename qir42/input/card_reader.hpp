// qir42's card reader: one 80-column card at a time from the deck.
//
// parsit splits a card into its two-letter mnemonic, integer fields, real fields and an
// optional trailing text field (fields separated by blanks or commas, "!" ends them,
// bytes above 95 lowered by 32 before anything is split). readmn reads command cards
// (4 integers, 7 reals, a 40-character text), readgm geometry cards (2 integers, 10
// reals, a text of the caller's length). Both write and keep the comment cards (CM, CE)
// they meet, and read the end of the deck as EN or GE; the end is sticky, so a deck
// that ends inside the geometry section ends the run as an EN card would. A malformed
// field writes its message and the card on the listing and stops ("INPUT ERROR").
#pragma once

#include <string>
#include <vector>

#include "qir42/common/fixed_text.hpp"

namespace qir42 {

struct parsed_card {
    std::string mnemonic = "  ";  // 2 characters
    fixed_text<78> comment;       // columns 3-80 before the case change
    std::vector<int> ints;
    std::vector<double> reals;
    std::string text;  // blank-padded to the caller's length
    int status = 0;    // negative at the end of the deck
};

struct command_card {
    std::string mnemonic = "  ";
    int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0, f7 = 0;
    fixed_text<40> text;
};

struct geometry_card {
    std::string mnemonic = "  ";
    int i1 = 0, i2 = 0;
    double f[11] = {};  // f[1] .. f[10] are F1 .. F10
    std::string text;   // the caller's length
};

// The case change: every byte above 95 lowered by 32.
void upcase(const char* source, char* target, int length);

void parsit(int unit, int intcount, int realcount, int textlength, parsed_card& card);

// Comment state: 0 no block open, 1 open, 2 to be closed.
void comout(const fixed_text<78>& comment, int& state);

void readmn(int unit, command_card& card);
void readgm(int unit, int textlength, geometry_card& card);

}  // namespace qir42
