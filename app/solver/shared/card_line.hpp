#pragma once
// Line reader of the card deck, shared by both solver builds. A card is one line of at
// most kCardLineMax characters; empty lines and lines that begin with a blank or '#'
// are skipped. The reader can take back the one line it gave last, so the comment stage
// can hand a non-comment first card on to the geometry section without rewinding.

#include <cstdio>
#include <string>

namespace qir2c {

inline constexpr std::size_t kCardLineMax = 132;

class DeckReader {
  public:
    DeckReader() = default;
    DeckReader(const DeckReader&) = delete;
    DeckReader& operator=(const DeckReader&) = delete;
    ~DeckReader() { close(); }

    // Takes ownership of an open file (closing any previous one).
    void attach(std::FILE* file) {
        close();
        file_ = file;
    }
    bool is_open() const { return file_ != nullptr; }
    void close();
    // Gives `line` back: the next next_card_line call returns it again.
    void push_back(const std::string& line);

  private:
    friend int next_card_line(std::string& line, DeckReader& deck);
    std::FILE* file_ = nullptr;
    std::string pushed_;
    bool has_pushed_ = false;
};

// Reads the next card line into `line` (without its line end, truncated at the first NUL
// byte, at most kCardLineMax characters; the rest of a longer line is discarded). The
// first two characters are upper-cased when they are 'a' to 'x'. Returns 0, or -1 when
// the end of the deck was reached before or inside the line (a last line without a line
// end is still returned in `line`).
int next_card_line(std::string& line, DeckReader& deck);

}  // namespace qir2c
