// The card reader: fields, texts, comments, the end of the deck and refused cards.
#include "qir42/input/card_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qir42/data/common_blocks.hpp"
#include "tests/qir42/listing_capture.hpp"

namespace qir42 {
namespace {

using testing::capture_listing;

// One card and the fields it should give. ints and reals list the leading fields, and those left
// out are expected to be zero.
struct command_case {
    const char* card;
    const char* mnemonic;
    std::vector<int> ints;
    std::vector<double> reals;
    const char* text;  // trailing blanks left out
};

// Loads the card as the whole deck, reads it with readmn and compares the mnemonic, four integers,
// seven reals and the text. A read that stops fails at once and shows the listing.
void expect_command(const command_case& c) {
    units().open_input_text(unit_numbers::deck, c.card);
    command_card card;
    const auto out = capture_listing([&] { readmn(unit_numbers::deck, card); });
    ASSERT_FALSE(out.stopped) << c.card << "\n" << out.listing;
    EXPECT_EQ(card.mnemonic, c.mnemonic) << c.card;
    const int ints[4] = {card.i1, card.i2, card.i3, card.i4};
    const double reals[7] = {card.f1, card.f2, card.f3, card.f4, card.f5, card.f6, card.f7};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(ints[k], k < c.ints.size() ? c.ints[k] : 0) << c.card << " I" << k + 1;
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_DOUBLE_EQ(reals[k], k < c.reals.size() ? c.reals[k] : 0.0) << c.card << " F" << k + 1;
    EXPECT_EQ(card.text.trimmed(), c.text) << c.card;
}

TEST(CardReader, CommandCardFields) {
    // An integer field may end in a point, so "1." reads as 1, whereas 1.5 is refused in the table
    // further down. Text from "!" on is dropped, a name comes back in capitals, and a blank card
    // gives a mnemonic of two blanks rather than an end card.
    const command_case cases[] = {
        {"ex 0 1 1 0 1.0", "EX", {0, 1, 1, 0}, {1.0}, ""},
        {"FR 0 1 0 0 14.2 ! twenty metres", "FR", {0, 1, 0, 0}, {14.2}, ""},
        {"EX 0 1 1 0 1.E0", "EX", {0, 1, 1, 0}, {1.0}, ""},
        {"EX 0 1 1 0 1E0", "EX", {0, 1, 1, 0}, {1.0}, ""},
        {"EX 0 1.", "EX", {0, 1}, {}, ""},
        {"EX,0,1,,1,,,0,2.5", "EX", {0, 1, 1, 0}, {2.5}, ""},  // runs of commas are one separator
        {"GN 2 0 0 0 13 0.005 0 0 0 0 somfile", "GN", {2, 0, 0, 0}, {13, 0.005}, "SOMFILE"},
        {"LD 5 1 1 1 25 1E3 -.5E-2", "LD", {5, 1, 1, 1}, {25.0, 1000.0, -0.005}, ""},
        {"XQ", "XQ", {}, {}, ""},
        {"RP 0 1 1 1000 90 0 0 0 0 0 0 TEXT", "RP", {0, 1, 1, 1000}, {90, 0, 0, 0, 0, 0, 0}, "TEXT"},
        {"   ", "  ", {}, {}, ""},
    };
    for (const command_case& c : cases) expect_command(c);
}

TEST(CardReader, GeometryCardFieldsAndCutAtEighty) {
    units().open_input_text(
        unit_numbers::deck,
        "GW 1,21,0,0,0,0,0,10,.001\n"
        "GW 1 2 3 4 5 6 7 8 9 10 11 12345678901234567890123456789012345678901234567890\n");
    geometry_card card;
    readgm(unit_numbers::deck, 80, card);
    EXPECT_EQ(card.mnemonic, "GW");
    EXPECT_EQ(card.i1, 1);
    EXPECT_EQ(card.i2, 21);
    // f counts the reals from 1: after the two integers come five zeros, so 10 is f[6] and .001 is
    // f[7]. f[8] is not on the card and reads as zero.
    EXPECT_EQ(card.f[6], 10.0);
    EXPECT_EQ(card.f[7], 0.001);
    EXPECT_EQ(card.f[8], 0.0);
    // 90 columns: the 11th real is cut at column 80 and read from what is left.
    readgm(unit_numbers::deck, 80, card);
    EXPECT_EQ(card.f[9], 11.0);
    // The first 20 of its 40 characters have no point: the last five digits are decimals.
    EXPECT_DOUBLE_EQ(card.f[10], 123456789012345.6789);
}

struct refused_case {
    const char* card;
    const char* message;  // the lines before the TEXT line
};

TEST(CardReader, RefusedCardsQuoteTheCard) {
    // Positions start at 1 and are counted apart for integers and reals, so "7-", the eleventh
    // number on its card, is reported as real position 7. 99999999999 exceeds the 32-bit maximum
    // 2147483647 and is refused, not wrapped. A number after a text field is refused as well.
    const refused_case cases[] = {
        {"EX 0 1.5", "\n\n PARSIT: INPUT ERROR - INVALID NUMBER AT INTEGER POSITION 2\n"},
        {"XQ 0 A 1", " PARSIT: INVALID ENTRY OF NON-NUMERIC DATA\n"},
        {"EX 1 2 3 4 1 2 3 4 5 6 7 8", "\n\n PARSIT: INPUT ERROR - TOO MANY FIELDS IN RECORD\n"},
        {"EX 1 2 3 4 1 2 3 4 5 6 7 8 NAME", "\n\n PARSIT: INPUT ERROR - TOO MANY FIELDS IN RECORD\n"},
        {"EX 0 1 1 0 1.0.0", "\n\n PARSIT: INPUT ERROR - INVALID NUMBER AT REAL POSITION 1\n"},
        {"EX 0 1 1 0 1 2 3 4 5 6 7-", "\n\n PARSIT: INPUT ERROR - INVALID NUMBER AT REAL POSITION 7\n"},
        {"EX 99999999999", "\n\n PARSIT: INPUT ERROR - INVALID NUMBER AT INTEGER POSITION 1\n"},
        {"EX -", "\n\n PARSIT: INPUT ERROR - INVALID NUMBER AT INTEGER POSITION 1\n"},
        // A file name beginning with "." is a number field, and not a number.
        {"PL 3 ./PLOT.DAT", "\n\n PARSIT: INPUT ERROR - INVALID NUMBER AT INTEGER POSITION 2\n"},
    };
    for (const refused_case& c : cases) {
        units().open_input_text(unit_numbers::deck, c.card);
        command_card card;
        // A refused card stops the run from within readmn; the capture turns that into
        // out.stopped, so the loop can go on to the next card.
        const auto out = capture_listing([&] { readmn(unit_numbers::deck, card); });
        EXPECT_TRUE(out.stopped) << c.card;
        std::string quoted(c.card);
        // The listing quotes the card at its full 80 columns, so "EX -" is followed by 76 blanks.
        quoted.resize(80, ' ');
        EXPECT_EQ(out.listing, std::string(c.message) + " ***** TEXT -->  " + quoted + "\n") << c.card;
    }
    // The tenth real of a geometry card shows its position as "*".
    units().open_input_text(unit_numbers::deck, "GW 1 1 0 0 0 0 0 0 0 0 0 1-2");
    geometry_card g;
    const auto out = capture_listing([&] { readgm(unit_numbers::deck, 80, g); });
    EXPECT_NE(out.listing.find("INVALID NUMBER AT REAL POSITION *"), std::string::npos);
}

// Eleven numbers fill a command card, four integers and seven reals: 2 0 0 0, then 13 0.005 0 0 0
// 0 7. The text after them does not count as a number.
TEST(CardReader, TwelveNumericFieldsAreTooManyElevenAreNot) {
    expect_command(
        {"GN 2 0 0 0 13 0.005 0 0 0 0 7 FILE", "GN", {2, 0, 0, 0}, {13, 0.005, 0, 0, 0, 0, 7}, "FILE"});
}

TEST(CardReader, CaseChangeLowersEveryByteAboveNinetyFive) {
    char out[6];
    upcase("az{~\x80", out, 5);
    // Each byte above 95 loses 32, letter or not: "{" goes from 123 to 91, which is "[", and 0x80
    // from 128 to 96, the backquote. The bytes have to be compared as unsigned, since 0x80 is
    // negative in a signed char. The result is read by its length, without a terminator.
    EXPECT_EQ(std::string(out, 5), "AZ[^`");
}

TEST(CardReader, CommentBlocksAreWrittenAndKept) {
    // ninfo is shared state, so comments read by earlier tests would otherwise be counted here.
    ninfo.commentcount = 0;
    units().open_input_text(unit_numbers::deck, "CM first\nce end of comments\nEX 0 1 1\nCM later\nEX 0 2\n");
    command_card card;
    const auto out = capture_listing([&] {
        // This call takes the CM and CE lines and returns the card after them. The next call takes
        // the lone CM and returns "EX 0 2", which is the card checked below.
        readmn(unit_numbers::deck, card);
        readmn(unit_numbers::deck, card);
    });
    const std::string rule = std::string(22, ' ') + std::string(58, '*');
    // A comment line is 25 blanks followed by columns 3 to 80 of its card, 78 characters padded
    // with blanks.
    auto line = [](const std::string& t) {
        std::string s = std::string(25, ' ') + t;
        s.resize(25 + 78, ' ');
        return s + "\n";
    };
    // Each block gets its own pair of rules, and a block without a CE is closed by the first card
    // that is not a comment.
    EXPECT_EQ(out.listing, "\n\n" + rule + "\n\n" + line(" first") + line(" end of comments") + "\n" + rule +
                               "\n\n\n" + "\n\n" + rule + "\n\n" + line(" later") + "\n" + rule + "\n\n\n");
    EXPECT_EQ(card.mnemonic, "EX");
    EXPECT_EQ(card.i2, 2);
    EXPECT_EQ(ninfo.commentcount, 3);
    EXPECT_EQ(ninfo.comments[1].trimmed(), " end of comments");  // columns 3-80, in the case written
}

TEST(CardReader, SixCommentsKeepFiveTheLatestLast) {
    ninfo.commentcount = 0;
    units().open_input_text(unit_numbers::deck, "CM 1\nCM 2\nCM 3\nCM 4\nCM 5\nCM 6\nEN\n");
    command_card card;
    capture_listing([&] { readmn(unit_numbers::deck, card); });
    EXPECT_EQ(ninfo.commentcount, 5);
    EXPECT_EQ(ninfo.comments[3].trimmed(), " 4");
    // The count stops at five and a further comment takes the last place, so 4 keeps its place and
    // 5 is overwritten by 6.
    EXPECT_EQ(ninfo.comments[4].trimmed(), " 6");
}

TEST(CardReader, EndOfDeckIsStickyAndReadsAsEndCards) {
    units().open_input_text(unit_numbers::deck, "GW 1 1 0 0 0 0 0 1 .01\n");
    geometry_card g;
    readgm(unit_numbers::deck, 80, g);
    EXPECT_EQ(g.mnemonic, "GW");
    readgm(unit_numbers::deck, 80, g);
    // The deck holds no end card, so readgm supplies GE when it runs out, as readmn supplies EN
    // below.
    EXPECT_EQ(g.mnemonic, "GE");
    // The same g still held 1 and .01 in these fields from the GW card, so the end card has to
    // clear them.
    EXPECT_EQ(g.i1, 0);
    EXPECT_EQ(g.f[7], 0.0);
    // The command loop reading on after the geometry met the end gets EN every time.
    command_card c;
    for (int k = 0; k < 3; ++k) {
        readmn(unit_numbers::deck, c);
        EXPECT_EQ(c.mnemonic, "EN");
        EXPECT_EQ(c.i1, 0);
        EXPECT_TRUE(c.text.blank());
    }
    units().open_input_text(unit_numbers::deck, "");
    readmn(unit_numbers::deck, c);
    EXPECT_EQ(c.mnemonic, "EN");
}

}  // namespace
}  // namespace qir42
