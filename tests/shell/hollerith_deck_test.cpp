// Deck cards: reading a file into cards, writing them back, the ignore mark.
#include "shell/hollerith_deck.hpp"

#include <gtest/gtest.h>

#include "shell/deck_document.hpp"

namespace kalvor {
namespace {

// Covers deck text in both directions, and the column ruler. readDeckCards turns raw bytes into
// cards and writeDeckText turns cards into text, but the two are not inverses: writing changes
// case, lays GE cards out anew and drops ignored ones. Only the card text is compared after
// reading, which is what this helper extracts.
std::vector<std::string> images(const std::vector<HollerithCard>& cards) {
    std::vector<std::string> out;
    for (const HollerithCard& c : cards) out.push_back(c.image);
    return out;
}

TEST(HollerithDeck, ReadsLinesIntoCards) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> cards;
    };
    // Clearing bit 7 turns 0xE9 into 0x69, the letter i. The text with the zero byte is given its
    // length of 11, as the string would otherwise end at that byte and GW would never be tested.
    const Case cases[] = {
        {"LF lines", "CM a\nGW 1\nEN\n", {"CM a", "GW 1", "EN"}},
        {"CR LF adds no empty card", "CM a\r\nEN\r\n", {"CM a", "EN"}},
        {"empty lines add nothing", "\n\nEN\n", {"EN"}},
        {"250 characters become 200 and 50",
         std::string(250, 'x') + "\n",
         {std::string(200, 'x'), std::string(50, 'x')}},
        {"bit 7 is cleared", "G\xE9\n", {"Gi"}},
        {"a zero byte ends the deck", std::string("CM a\nEN\0GW\n", 11), {"CM a", "EN"}},
        {"no final newline", "EN", {"EN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(images(readDeckCards(c.bytes)), c.cards);
    }
}

TEST(HollerithDeck, ReadsAtMost2000Lines) {
    std::string lf, crlf;
    for (int i = 0; i < 2100; ++i) {
        lf += "CM\n";
        crlf += "CM\r\n";
    }
    EXPECT_EQ(readDeckCards(lf).size(), 2000u);
    // CR and LF each end a line. The empty line between them adds no card but still counts towards
    // the 2000, which leaves 1000 cards.
    EXPECT_EQ(readDeckCards(crlf).size(), 1000u);
}

TEST(HollerithDeck, WritesUpperCaseNormalisedGeAndSkipsIgnored) {
    struct Case {
        const char* name;
        std::vector<HollerithCard> cards;
        std::string text;
    };
    // The GE number is right-aligned in six columns and whatever follows it is dropped. A GE
    // without one repeats the last number of the same deck.
    const Case cases[] = {
        {"upper case", {{"gw 1 2", false, ""}}, "GW 1 2\n"},
        {"ge with number", {{"ge 1", false, ""}}, "GE     1\n"},
        {"ge without number takes 0 first", {{"GE", false, ""}}, "GE     0\n"},
        {"ge without number takes the previous",
         {{"GE -1 junk", false, ""}, {"ge", false, ""}},
         "GE    -1\nGE    -1\n"},
        {"ignored card left out", {{"CM a", true, ""}, {"EN", false, "note"}}, "EN\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeDeckText(c.cards), c.text);
    }
}

TEST(HollerithDeck, IgnoreMarkFromText) {
    // A star counts only among the first two characters, so "ab*" does not mark the card.
    const std::pair<const char*, bool> cases[] = {{"*", true},    {"**", true}, {"a*", true}, {"*a", true},
                                                  {"ab*", false}, {"", false},  {"a", false}, {" ", false}};
    for (const auto& [text, ignored] : cases) {
        SCOPED_TRACE(text);
        // The card starts with the opposite mark, so setIgnore has to change it in both
        // directions.
        HollerithCard card{"EN", !ignored, ""};
        card.setIgnore(text);
        EXPECT_EQ(card.ignore, ignored);
    }
}

TEST(ColumnScale, LongTicksEveryTenColumns) {
    EXPECT_DOUBLE_EQ(ColumnScale::tickHeight(0), 0.7);
    EXPECT_DOUBLE_EQ(ColumnScale::tickHeight(80), 0.7);
    EXPECT_DOUBLE_EQ(ColumnScale::tickHeight(5), 0.45);
    EXPECT_DOUBLE_EQ(ColumnScale::tickHeight(15), 0.45);
    EXPECT_DOUBLE_EQ(ColumnScale::tickHeight(25), 0.25);
    EXPECT_DOUBLE_EQ(ColumnScale::tickX(0, 8.88671875f), 4.5);
    // 4.5 plus one column of 8.887 would be 13.387, yet 13.5 is expected: ticks sit on half
    // pixels.
    EXPECT_DOUBLE_EQ(ColumnScale::tickX(1, 8.88671875f), 13.5);
}

}  // namespace
}  // namespace kalvor
