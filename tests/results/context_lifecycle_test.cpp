// What a context keeps across a replacement, its deck lines and listing text, the
// feedpoint choice, the run-record forwarders, and the line pieces the listing is read in.
#include <gtest/gtest.h>

#include <cstdio>

#include "listing_files.hpp"

namespace kalvor {
namespace {

using testing::fixturePath;
using testing::writeTempFile;

// Checks what an output context keeps and drops when it is pointed at another listing, how the
// feedpoint choice and run record behave around that, and how long lines are cut into pieces on
// reading. The tests write short listings to temporary files or use fixtures, open a context with
// create and then call replaceWithName. Its last argument decides whether the feedpoint arrays
// already held are emptied first or added to, while patterns are replaced either way.
const char* const kFeedTable =
    "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
    "  TAG   SEG       VOLTAGE (VOLTS)\n"
    "  No:   No:     REAL\n"
    "    1    11  1.0000E+00  0.0000E+00  1.1E-02 -6.2E-03  %s  4.2E+01  1.0E-02 -5.8E-03  5.4E-03\n\n"
    "                             ---------- RADIATION PATTERNS -----------\n\n"
    "                             RANGE:  1.000000E+03 METERS\n"
    "                             EXP(-JKR)/R:  1.00000E-03 AT PHASE:    0.00 DEGREES\n\n"
    " ---- ANGLES -----\n  THETA\n DEGREES\n"
    "   90.00      0.00      2.15  -999.99     %s      0.0000     90.00 LINEAR  1.0000E-01     10.00\n\n";

// Fills the two text slots of the table, resistance first and then gain. The values go in as
// written, so callers must pass them in the form and width the listing uses; anything past 2047
// characters would be cut.
std::string runListing(const char* resistance, const char* gain) {
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, kFeedTable, resistance, gain);
    return buffer;
}

TEST(ContextReplacement, KeepsThePreviousRunsFirstResults) {
    // Run A holds two tables and two patterns with different numbers, so keeping the first (2.15)
    // can be told from keeping the last (2.10).
    const std::string runA = writeTempFile(runListing("7.3E+01", "2.15") + runListing("7.4E+01", "2.10"));
    const std::string runB = writeTempFile(runListing("5.0E+01", "3.00"));
    auto c = OutputContext::create("run", "", runA, "model.kq", {}, {});
    ASSERT_EQ(c->arrayOfFeedpoints().size(), 2u);
    // Held so that the later checks can compare against this very array.
    const FeedpointArrayPtr firstOfA = c->arrayOfFeedpoints()[0];
    FeedpointCacheEntry chosen{14.1f, 3, 1, 0};
    c->setFeedpointCache(&chosen, 0);
    auto record = std::make_shared<RunInformation>();
    c->setRunInfo(record);

    c->replaceWithName("run", "", runB, "model.kq", {}, {}, false);
    ASSERT_EQ(c->arrayOfFeedpoints().size(), 3u);  // those of A, then those of B
    EXPECT_EQ(c->arrayOfFeedpoints()[2]->front().info()->zr, 50);
    EXPECT_EQ(c->previousFeedpointArray(), firstOfA);
    // Only the first of A's two patterns is kept as the previous one.
    ASSERT_EQ(c->previousAzimuthPatterns().size(), 1u);
    EXPECT_FLOAT_EQ(c->previousAzimuthPatterns()[0]->maxDBt(), 2.15f);
    EXPECT_TRUE(c->previousElevationPatterns().empty());
    ASSERT_EQ(c->azimuthPatterns().size(), 1u);
    EXPECT_FLOAT_EQ(c->azimuthPatterns()[0]->maxDBt(), 3.0f);
    // The feedpoint choice and the run record survive a replacement.
    EXPECT_EQ(c->selectedFeedpointNumber(), 0);
    EXPECT_FLOAT_EQ(c->selectedFeedpointCache()->frequency, 14.1f);
    EXPECT_EQ(c->runInfo(), record);

    // Clearing leaves just B's array. The previous feedpoints are still A's because the list had
    // been appended to and A's came first, but the patterns had already been replaced, so the
    // previous pattern is B's 3.0.
    c->replaceWithName("run", "", runB, "model.kq", {}, {}, true);
    EXPECT_EQ(c->arrayOfFeedpoints().size(), 1u);
    EXPECT_EQ(c->previousFeedpointArray(), firstOfA);                  // A's arrays still came first
    EXPECT_FLOAT_EQ(c->previousAzimuthPatterns()[0]->maxDBt(), 3.0f);  // B's pattern now
}

TEST(ContextReplacement, AMissingListingEmptiesTheTablesButKeepsTheSummaryValues) {
    auto c = OutputContext::create("run", "", fixturePath("inprocess_sweep.txt"), "model.kq", {}, {});
    ASSERT_FALSE(c->radiationPatterns().empty());
    // Even with nothing to read, the replacement clears the tables first; the values checked below
    // are those of the first listing.
    c->replaceWithName("run", "", "/nonexistent/listing.txt", "model.kq", {}, {}, true);
    EXPECT_TRUE(c->radiationPatterns().empty());
    EXPECT_TRUE(c->arrayOfFeedpoints().empty());
    EXPECT_TRUE(c->structureElements().empty());
    EXPECT_FALSE(c->qirOutput().has_value());
    EXPECT_FLOAT_EQ(c->efficiency(), 95.12f);
    EXPECT_FLOAT_EQ(c->elapsedTime(), 2.5f);
    EXPECT_TRUE(c->usesSommerfeld());
    // Average gain does not survive like the efficiency: this fixture gives 0.9712, as the run
    // record test shows, and it falls back to 0.
    EXPECT_EQ(c->averageGain(), 0);
    // A new context over a missing listing starts from its defaults.
    const auto fresh = OutputContext::create("run", "", "/nonexistent/listing.txt", "model.kq", {}, {});
    EXPECT_EQ(fresh->efficiency(), 100);
    EXPECT_EQ(fresh->elapsedTime(), 0);
    EXPECT_EQ(fresh->currentFrequency(), 14.08);
    EXPECT_EQ(fresh->conductivity(), 0);
}

TEST(ContextReplacement, AnExternalContextMarksItsSourceOnReplacementToo) {
    // The replacement goes through the context made here, so it must keep both the source suffix
    // and the choice of readers.
    auto c = QIR4Context::create("run", "", fixturePath("qir42_sweep.txt"), "yagi.kq", {}, {},
                                 OutputContext::kExternalEngine);
    c->replaceWithName("run", "", fixturePath("qir42_sweep.txt"), "yagi2.kq", {}, {}, true);
    EXPECT_EQ(c->source(), "yagi2.kq (QIR-4)");
    EXPECT_EQ(c->arrayOfFeedpoints().size(), 2u);  // reparsed with the qir42 readers
    // With no engine flag the name comes back unchanged.
    EXPECT_EQ(OutputContext::modifiedSourceName("m.kq", 0), "m.kq");
}

TEST(FeedpointChoice, NumbersOutsideTheCacheChangeNothing) {
    OutputContext c;
    // -1 means that no feedpoint has been chosen yet.
    EXPECT_EQ(c.selectedFeedpointNumber(), -1);
    FeedpointCacheEntry entry{7.0f, 2, 1, 5};
    c.setFeedpointCache(&entry, 5);
    // These lie just past each end of the cache, whose slots run from 0 to 63. Neither write may
    // move the choice away from 5.
    for (const std::int64_t outside : {std::int64_t{64}, std::int64_t{-1}}) {
        FeedpointCacheEntry other{9.0f, 1, 0, 0};
        c.setFeedpointCache(&other, outside);
        EXPECT_EQ(c.selectedFeedpointNumber(), 5);
        EXPECT_EQ(c.feedpointCache(outside)->frequency, 0);  // the dummy entry
    }
    // The last slot is in range but was never set, so it reads zero too.
    EXPECT_EQ(c.feedpointCache(63)->frequency, 0);
    EXPECT_FLOAT_EQ(c.selectedFeedpointCache()->frequency, 7.0f);
}

TEST(RunRecord, ForwardersWriteOnlyWhileARecordIsSet) {
    auto c = OutputContext::create("run", "", fixturePath("inprocess_sweep.txt"), "model.kq", {}, {});
    c->setMaxGain(5);  // no record yet: nothing happens
    auto record = std::make_shared<RunInformation>();
    // Set before the record is handed over, to show that setRunInfo resets it to -1.
    record->setDirectivity(3);
    c->setRunInfo(record);
    EXPECT_EQ(record->directivity(), -1);
    c->setMaxGain(2.16);
    // Takes no argument: it copies the context's own average gain and efficiency into the record.
    c->setEfficiency();
    c->setFrontToBack(12);
    c->setFeedpoints(c->arrayOfFeedpoints()[0]);
    EXPECT_EQ(record->maxGain(), 2.16);
    EXPECT_DOUBLE_EQ(record->averageGain(), 0.9712);
    EXPECT_FLOAT_EQ(record->efficiency(), 95.12f);
    EXPECT_EQ(record->frontToBackRatio(), 12);
    ASSERT_TRUE(record->feedpointArray());
    EXPECT_EQ(record->feedpointArray()->size(), 1u);
    c.reset();  // the record holds the feedpoints weakly
    EXPECT_FALSE(record->feedpointArray());
}

TEST(ContextFiles, DeckLinesInPiecesAndListingTextOnlyWhenPlainAscii) {
    std::string deck =
        "CM dipole\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\n" + std::string(200, 'X') + "\nCE caf\xC3\xA9 \xFF\n";
    // The deck comes to 5 + 2100 = 2105 entries, counting the long line as two, and reading stops
    // at 2000.
    for (int i = 0; i < 2100; ++i) deck += "EN\n";
    const std::string deckPath = writeTempFile(deck);
    // The accented letter is valid UTF-8 but not ASCII, which is enough to withhold the listing
    // text.
    const std::string listing = writeTempFile("caf\xC3\xA9\n");
    const auto c = OutputContext::create("run", deckPath, listing, "model.kq", {}, {});
    const auto& lines = c->hollerithCards();
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines[0], "CM dipole");
    // The 200 characters split as 158 + 42, and the line after them moves to index 4.
    EXPECT_EQ(lines[2], std::string(158, 'X'));  // a longer line continues as the next entry
    EXPECT_EQ(lines[3], std::string(42, 'X'));
    EXPECT_EQ(lines[4], "CE caf\xC3\xA9 ?");  // a byte outside UTF-8 is shown as '?'
    EXPECT_FALSE(c->qirOutput().has_value());
    const auto none = OutputContext::create("run", "/nonexistent.deck", listing, "model.kq", {}, {});
    EXPECT_TRUE(none->hollerithCards().empty());
}

TEST(ListingReader, PiecesOfALineBufferAcrossTheReadBuffer) {
    // Lines of 300 characters straddle the reader's 64 KiB buffer many times over.
    std::string text;
    // If the buffer fills in whole 65536-byte blocks, the first ends 136 characters into a line,
    // within its first piece, and the second 272 characters into another, within its second piece.
    // The changing letter would expose a lost or repeated piece.
    for (int i = 0; i < 600; ++i) text += std::string(299, static_cast<char>('a' + i % 26)) + "\n";
    text += "last line without newline";
    const std::string path = writeTempFile(text);
    // Pieces keep their newline, so joining them must give back the text exactly. The 141
    // characters of a second piece include it.
    const auto check = [&](ListingReader& reader) {
        std::string piece, joined;
        std::size_t longest = 0;
        std::size_t pieces = 0;
        while (reader.next(piece)) {
            longest = std::max(longest, piece.size());
            joined += piece;
            ++pieces;
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(longest, 159u);
        EXPECT_EQ(pieces, 600u * 2 + 1);  // 159 + 141 characters per line, then the last
        // A failed read leaves the piece empty rather than holding the last text.
        EXPECT_TRUE(piece.empty());
    };
    ListingReader fromFile(path);
    check(fromFile);
    // The argument type picks the source: a string_view is the text itself, a std::string is a
    // path.
    ListingReader fromText{std::string_view(text)};
    check(fromText);
    ListingReader missing(std::string("/nonexistent/file"));
    EXPECT_FALSE(missing.isOpen());
    std::string piece;
    // A file that cannot be opened behaves like one at its end.
    EXPECT_FALSE(missing.next(piece));
}

TEST(ListingReader, AnOverlongHeadingLineIsReadAsSeveralLines) {
    // A heading line of more than 159 characters arrives in two pieces; the second still
    // begins with the heading, but its number is no longer at character 17.
    const std::string text = std::string(170, ' ') + "TOTAL RUN TIME: 1\n" + "  TOTAL RUN TIME: 3000 msec\n";
    const auto c = testing::parseInProcess(text);
    // The 3000 msec are reported in seconds.
    EXPECT_FLOAT_EQ(c->elapsedTime(), 3.0f);
}

}  // namespace
}  // namespace kalvor
