// The start-up dialogue: the names of the deck (unit 2, status "OLD") and of the listing
// (unit 3, status "UNKNOWN") read from standard input, at most 21 attempts each.
//
// A failed attempt is a read error, a name line longer than 80 characters, a file that
// does not open (or is a directory), a listing name that names the deck file itself
// (same device and inode, whatever the spelling), since opening it "UNKNOWN" would
// truncate the deck, or a listing name that is one of the files the run itself writes in
// its directory (run_files.hpp). Each failed attempt says why on standard error. The deck
// and the listing, once open, are protected from every file the run writes later.
// A blank name opens nothing: the deck is then read from the rest of standard input and
// the listing goes to standard output. End of standard input during the dialogue ends
// the program with a non-zero status and a line on standard error.
#pragma once

#include <cstdio>
#include <string>

namespace qir42 {

struct file_names {
    std::string input;   // 80 characters, blank-padded
    std::string output;  // 80 characters, blank-padded
};

// Reads from `in`, prompts and messages on `out`.
file_names getiof(std::FILE* in, std::FILE* out);

}  // namespace qir42
