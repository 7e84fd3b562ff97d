// The deck line reader: which lines are cards, how a card line is cut and cased, and
// the two reader faults that once made a deck loop or read half a line as a new card.
#include "solver/shared/card_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Read {
    int status;
    std::string line;
};

// Reads every card of `text`, until the reader reports the end of the deck.
std::vector<Read> read_all(const std::string& text) {
    qir2c::DeckReader deck;
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    deck.attach(f);
    std::vector<Read> reads;
    for (int guard = 0; guard < 100; ++guard) {
        std::string line;
        const int status = qir2c::next_card_line(line, deck);
        reads.push_back({status, line});
        if (status != 0) break;
    }
    return reads;
}

struct LineCase {
    const char* what;
    std::string deck;
    std::vector<std::string> cards;  // lines read before the end of the deck
    std::string last;                // what the read that met the end of the deck returned
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class CardLines : public testing::TestWithParam<LineCase> {};

TEST_P(CardLines, ReadsTheCardsOfTheDeck) {
    const LineCase& c = GetParam();
    const auto reads = read_all(c.deck);
    ASSERT_EQ(reads.size(), c.cards.size() + 1);
    for (std::size_t i = 0; i < c.cards.size(); ++i) {
        EXPECT_EQ(reads[i].status, 0);
        EXPECT_EQ(reads[i].line, c.cards[i]) << "card " << i;
    }
    EXPECT_EQ(reads.back().status, -1);
    EXPECT_EQ(reads.back().line, c.last);
}

const std::string k140(140, '7');

INSTANTIATE_TEST_SUITE_P(
    Reader, CardLines,
    testing::Values(LineCase{"empty_deck", "", {}, ""},
                    LineCase{"comments_and_blank_lines",
                             "\n# a note\n GW 1 1 0 0 0 0 0 1 .001\nGE\n\n\nEN\n",
                             {"GE", "EN"},
                             ""},
                    LineCase{"tab_start_is_a_card", "\tGW\nEN\n", {"\tGW", "EN"}, ""},
                    LineCase{"last_line_without_end", "GE\nEN", {"GE"}, "EN"},
                    LineCase{"carriage_returns", "GE 1\r\n\r\nEN\r\n", {"GE 1", "EN"}, ""},
                    LineCase{"mnemonic_cased", "gw 1 a\nyz 2\nxt\n", {"GW 1 a", "yz 2", "XT"}, ""},
                    // The tail of an over-long line is dropped, never read as a card of its own.
                    LineCase{"long_line_tail_dropped",
                             "CM" + k140 + "EN\nGE\n",
                             {"CM" + std::string(130, '7'), "GE"},
                             ""},
                    LineCase{"nul_ends_the_line", std::string("GE 1\0 9\nEN\n", 11), {"GE 1", "EN"}, ""}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.what); });

TEST(CardLines, GivesBackOneLineWithoutRewinding) {
    qir2c::DeckReader deck;
    std::FILE* f = std::tmpfile();
    std::fputs("CM first\nGW 1\nEN\n", f);
    std::rewind(f);
    deck.attach(f);
    std::string line;
    ASSERT_EQ(qir2c::next_card_line(line, deck), 0);
    ASSERT_EQ(qir2c::next_card_line(line, deck), 0);
    EXPECT_EQ(line, "GW 1");
    deck.push_back(line);
    std::string again;
    ASSERT_EQ(qir2c::next_card_line(again, deck), 0);
    EXPECT_EQ(again, "GW 1");
    ASSERT_EQ(qir2c::next_card_line(again, deck), 0);
    EXPECT_EQ(again, "EN");
}

}  // namespace
