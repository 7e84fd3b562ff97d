#pragma once
// The cards of the card-deck editor and the deck file format it reads and writes: a deck
// is read line by line (7-bit characters, at most 200 a card, at most 2000 reads) and
// written in upper case with each GE card normalised to "GE %5ld"; ignored cards are
// left out.

#include <string>
#include <vector>

namespace kalvor {

inline constexpr std::size_t kDeckLineLimit = 200;
inline constexpr int kDeckReadLimit = 2000;

struct HollerithCard {
    std::string image;
    bool ignore = false;
    std::string note;

    const char* ignoreField() const { return ignore ? "*" : ""; }
    // Ignored for "*", and for a text of two or more characters whose first or second is "*".
    void setIgnore(const std::string& field);
};

std::vector<HollerithCard> readDeckCards(const std::string& bytes);
std::string writeDeckText(const std::vector<HollerithCard>& cards);

}  // namespace kalvor
