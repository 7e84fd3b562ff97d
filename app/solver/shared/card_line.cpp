/*
 * Reads cards one character at a time from the reader's file, after first handing out a line that
 * was given back. Skipped lines are consumed on the way to the next card, and the end of the file
 * is reported together with whatever text was gathered before it.
 */
#include "solver/shared/card_line.hpp"

#include <cstring>

namespace qir2c {

void DeckReader::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    has_pushed_ = false;
}

void DeckReader::push_back(const std::string& line) {
    pushed_ = line;
    has_pushed_ = true;
}

namespace {

bool is_line_end(int c) { return c == '\n' || c == '\r'; }

char upper_mnemonic_letter(char c) { return (c >= 'a' && c <= 'x') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int next_card_line(std::string& line, DeckReader& deck) {
    line.clear();
    // A line given back returns 0 even if it was first read with -1; the read after it then meets
    // the end of the file again.
    if (deck.has_pushed_) {
        line = deck.pushed_;
        deck.has_pushed_ = false;
        return 0;
    }
    std::FILE* f = deck.file_;
    if (f == nullptr) return -1;
    int c = std::fgetc(f);
    if (c == EOF) return -1;
    // Empty lines and lines starting with a blank or '#' are not cards.
    while (is_line_end(c) || c == ' ' || c == '#') {
        while (!is_line_end(c)) {
            c = std::fgetc(f);
            if (c == EOF) return -1;
        }
        while (is_line_end(c)) {
            c = std::fgetc(f);
            if (c == EOF) return -1;
        }
    }
    int status = 0;
    // With CR LF endings the loop stops at the CR; the LF stays in the file and the next call
    // skips it as an empty line.
    while (!is_line_end(c)) {
        if (line.size() == kCardLineMax) {
            // The rest of an over-long line belongs to no card: drop it with its line end.
            while (!is_line_end(c)) {
                c = std::fgetc(f);
                if (c == EOF) break;
            }
            if (c == EOF) status = -1;
            break;
        }
        line.push_back(static_cast<char>(c));
        c = std::fgetc(f);
        if (c == EOF) {
            status = -1;
            break;
        }
    }
    line.resize(std::strlen(line.c_str()));
    if (!line.empty()) line[0] = upper_mnemonic_letter(line[0]);
    if (line.size() > 1) line[1] = upper_mnemonic_letter(line[1]);
    return status;
}

}  // namespace qir2c
