// Deck cards and their file format (see hollerith_deck.hpp).
#include "shell/hollerith_deck.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace kalvor {

void HollerithCard::setIgnore(const std::string& field) {
    ignore = field == "*" || (field.size() >= 2 && (field[0] == '*' || field[1] == '*'));
}

std::vector<HollerithCard> readDeckCards(const std::string& bytes) {
    std::vector<HollerithCard> cards;
    std::size_t pos = 0;
    // Every pass counts as a read, even one that yields no card, so blank lines use up the limit
    // too.
    for (int read = 0; read < kDeckReadLimit; ++read) {
        if (pos >= bytes.size() || bytes[pos] == '\0') break;
        std::string line;
        // A longer line is split, not cut: 450 characters become cards of 200, 200 and 50.
        while (pos < bytes.size() && line.size() < kDeckLineLimit) {
            const char c = bytes[pos];
            if (c == '\0') break;  // ends the line; the next read ends the deck
            ++pos;
            if (c == '\n' || c == '\r') break;
            line.push_back(static_cast<char>(static_cast<unsigned char>(c) & 0x7F));
        }
        // An empty read adds no card; the second character of a CR LF pair ends in such a read.
        if (!line.empty()) cards.push_back(HollerithCard{line, false, {}});
    }
    return cards;
}

std::string writeDeckText(const std::vector<HollerithCard>& cards) {
    std::string out;
    long lastGE = 0;
    for (const HollerithCard& card : cards) {
        if (card.ignore) continue;
        std::string upper = card.image;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.rfind("GE", 0) == 0) {
            char* end = nullptr;
            const long value = std::strtol(upper.c_str() + 2, &end, 10);
            // Without digits strtol leaves end where it began, and the previous number is kept.
            // "ge 1" is written as "GE     1", and a bare "GE" after it repeats that line; before
            // the first number it would give 0.
            if (end != upper.c_str() + 2) lastGE = value;
            char text[32];
            std::snprintf(text, sizeof text, "GE %5ld\n", lastGE);
            out += text;
        } else {
            out += upper + "\n";
        }
    }
    return out;
}

}  // namespace kalvor
