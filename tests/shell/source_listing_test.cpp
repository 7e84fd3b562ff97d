// The numbered source listing: numbering, TABs, long lines, error placement, limits.
#include "shell/source_listing.hpp"

#include <gtest/gtest.h>

namespace kalvor {
namespace {

// Pins the exact text that makeSourceListing returns for a source and its errors. The table test
// compares whole listings byte by byte, so a changed space or blank line fails it. The two tests
// after it search long generated sources instead, for the line limit and for the scroll offsets,
// which index into the same text.
struct ListingCase {
    const char* name;
    std::string source;
    std::vector<ListingError> errors;
    std::string expected;
};

TEST(SourceListing, ListsLinesAndErrorsAsTheyStand) {
    const std::string line200(200, 'a');
    // Columns count from 0 and tabs stop at every fourth: a tab in column 2 adds two spaces, in
    // column 3 one, in column 0 four. CR and LF each end a line, so "a\r\nb" takes three numbers.
    const ListingCase cases[] = {
        {"empty source", "", {}, ""},
        {"empty source with an error", "", {{1, "boom"}}, "\n --------  1 error found.  -----------\n\n"},
        {"two lines", "a\nb\n", {}, " 0001  a\n 0002  b\n"},
        {"last line without newline", "a\nb", {}, " 0001  a\n 0002  b"},
        {"tab in column 2 gets two spaces", "ab\tc\n", {}, " 0001  ab  c\n"},
        {"tab in column 3 gets one space", "abc\td\n", {}, " 0001  abc d\n"},
        {"tab in column 0 gets four", "\tx\n", {}, " 0001      x\n"},
        {"CR LF gives an extra empty line", "a\r\nb\n", {}, " 0001  a\r 0002  \n 0003  b\n"},
        {"200 bytes become 180 and 20",
         line200 + "\nz\n",
         {},
         " 0001  " + std::string(180, 'a') + " 0002  " + std::string(20, 'a') + "\n 0003  z\n"},
        {"bytes C2 and C3 are dropped", "x\xC3\xA9y\n", {}, " 0001  x\xA9y\n"},
        {"two errors on one line",
         "a\nb\n",
         {{2, "first"}, {2, "second"}},
         "\n --------  2 errors found. -----------\n\n 0001  a\n 0002  b\n\n >>>>  first\n >>>>  second\n\n"},
        {"errors on two lines",
         "a\nb\nc\n",
         {{1, "one"}, {3, "three"}},
         "\n --------  2 errors found. -----------\n\n 0001  a\n\n >>>>  one\n\n 0002  b\n 0003  c\n\n >>>>  "
         "three\n\n"},
        {"an error beyond the last line is counted only",
         "a\n",
         {{9, "late"}},
         "\n --------  1 error found.  -----------\n\n 0001  a\n"},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceListing listing = makeSourceListing(c.source, c.errors);
        EXPECT_EQ(listing.text, c.expected);
        // The flag follows the error list, so an error past the last line still sets it although
        // its message is not placed.
        EXPECT_EQ(listing.hasErrors, !c.errors.empty());
    }
}

// The source has 4001 lines, one more than the listing takes.
TEST(SourceListing, StopsAfterLine4000) {
    std::string source;
    for (int i = 0; i < 4001; ++i) source += "x\n";
    const SourceListing listing = makeSourceListing(source, {});
    EXPECT_NE(listing.text.find(" 4000  x\n"), std::string::npos);
    EXPECT_EQ(listing.text.find(" 4001  "), std::string::npos);
}

TEST(SourceListing, ScrollsToSixLinesAroundTheFirstError) {
    std::string source;
    for (int i = 1; i <= 30; ++i) source += "line" + std::to_string(i) + "\n";
    const SourceListing listing = makeSourceListing(source, {{20, "here"}});
    EXPECT_EQ(listing.text.substr(listing.scrollStart, 12), " 0014  line1");
    EXPECT_EQ(listing.text.substr(listing.scrollEnd, 12), " 0026  line2");
    const SourceListing early = makeSourceListing(source, {{3, "near the top"}});
    EXPECT_EQ(early.scrollStart, 0u);
}

}  // namespace
}  // namespace kalvor
