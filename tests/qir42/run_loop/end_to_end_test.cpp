// The 21-segment dipole deck through the qir42 executable, read back by the
// application's external listing parser; and the ends of a run that a user sees: the
// stop text of an input error on standard error, a plot file that cannot be opened.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "executable_run.hpp"

#if KALVOR_HAVE_RESULTS
#include "results/qir4_context.hpp"
#endif

namespace qir42::testing {
namespace {

TEST(EndToEnd, DipoleDeckRunsAndTheExternalParserReadsItsListing) {
    executable_dir dir;
    dir.put("dipole.deck", dipole_deck());
    const process_result r = dir.run("dipole.deck\ndipole.lst\n");
    ASSERT_EQ(r.status, 0) << r.err << dir.get("dipole.lst");
    const std::string listing = dir.get("dipole.lst");
    EXPECT_NE(listing.find("- - - POWER BUDGET - - -"), std::string::npos);
#if KALVOR_HAVE_RESULTS
    const std::string path = dir.path("dipole.lst");
    const kalvor::GeometryOptions options;
    const auto context = kalvor::QIR4Context::create(path, "", path, path, {}, options,
                                                     kalvor::OutputContext::kExternalEngine);
    ASSERT_TRUE(context);
    ASSERT_EQ(context->structureElements().size(), 1u);
    const kalvor::StructureInfo* wire = context->structureElements()[0].info();
    EXPECT_EQ(wire->segments, 21);
    EXPECT_EQ(wire->tag, 1);
    ASSERT_EQ(context->frequencies().size(), 1u);
    EXPECT_NEAR(context->frequencies()[0], 299.8, 1e-3);  // the parser keeps single precision
    ASSERT_EQ(context->arrayOfFeedpoints().size(), 1u);
    ASSERT_EQ(context->arrayOfFeedpoints()[0]->size(), 1u);
    const kalvor::FeedpointInfo* feed = (*context->arrayOfFeedpoints()[0])[0].info();
    EXPECT_EQ(feed->tag, 1);
    EXPECT_EQ(feed->segment, 11);
    // A thin half-wave dipole: resistance near 80 ohms, inductive reactance near 45.
    EXPECT_GT(feed->zr, 70.0);
    EXPECT_LT(feed->zr, 95.0);
    EXPECT_GT(feed->zi, 30.0);
    EXPECT_LT(feed->zi, 60.0);
    // Every segment's current row, symmetric about the feed.
    std::size_t rows = 0;
    for (const auto& group : context->currentGroups()) rows += group.size();
    EXPECT_EQ(rows, 21u);
    // Free space and no loads: all input power is radiated.
    EXPECT_NEAR(context->efficiency(), 100.0, 1e-9);
#endif
}

#if KALVOR_HAVE_RESULTS
TEST(EndToEnd, TheStandardCutOfXqOneIsReadAsAPattern) {
    executable_dir dir;
    std::string deck = dipole_deck();
    deck.replace(deck.find("XQ 0"), 4, "XQ 1");
    dir.put("dipole.deck", deck);
    ASSERT_EQ(dir.run("dipole.deck\ndipole.lst\n").status, 0);
    const std::string path = dir.path("dipole.lst");
    const auto context = kalvor::QIR4Context::create(path, "", path, path, {}, kalvor::GeometryOptions(),
                                                     kalvor::OutputContext::kExternalEngine);
    ASSERT_EQ(context->radiationPatterns().size(), 1u);
    EXPECT_EQ(context->radiationPatterns()[0]->count(), 91u);
    // The gain of a half-wave dipole broadside: 2.15 dBi.
    EXPECT_NEAR(context->radiationPatterns()[0]->maxDBt(), 2.15, 0.1);
}
#endif

// The antenna input row of a listing.
std::string input_row(const std::string& listing) {
    const std::size_t at = listing.find("\n     1    11 ");
    return at == std::string::npos ? std::string()
                                   : listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
}

TEST(EndToEnd, FileStorageSolvesAsInCoreAndEveryEndDeletesTheScratchFiles) {
    executable_dir in_core;
    in_core.put("dipole.deck", dipole_deck());
    ASSERT_EQ(in_core.run("dipole.deck\ndipole.lst\n").status, 0);
    const std::string expected = input_row(in_core.get("dipole.lst"));
    ASSERT_FALSE(expected.empty());

    const std::string geometry = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nMX 10\nGE\nEX 0 1 11 0 1.0 0.0\nXQ 0\n";
    for (const std::string end : {"EN\n", "", "ZZ\n", "EX 0 1 1.5.3\n"}) {
        executable_dir dir;
        dir.put("mx.deck", geometry + end);
        const process_result r = dir.run("mx.deck\nmx.lst\n");
        EXPECT_EQ(r.status, 0) << end;
        const std::string listing = dir.get("mx.lst");
        EXPECT_NE(listing.find("MATRIX FILE STORAGE"), std::string::npos) << end;
        EXPECT_EQ(input_row(listing), expected) << end;
        for (const char* scratch : {"TAPE11.QIR", "TAPE11.DAT", "TAPE12.QIR"})
            EXPECT_FALSE(dir.exists(scratch)) << scratch << " after [" << end << "]";
    }
}

TEST(EndToEnd, AnInputErrorStopsWithItsTextOnStandardErrorAndKeepsTheListing) {
    executable_dir dir;
    dir.put("bad.deck", "GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGE\nEX 0 1 1.5.3 0 1.0\nEN\n");
    const process_result r = dir.run("bad.deck\nbad.lst\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("INPUT ERROR"), std::string::npos) << r.err;
    EXPECT_NE(dir.get("bad.lst").find("PARSIT: INPUT ERROR - INVALID NUMBER AT INTEGER POSITION 3"),
              std::string::npos)
        << dir.get("bad.lst");
}

TEST(EndToEnd, APlotFileThatCannotBeOpenedFails) {
    executable_dir dir;
    dir.put("plot.deck", "GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGE\nPL 0 NODIR/PLOT.QIR\nEN\n");
    const process_result r = dir.run("plot.deck\nplot.lst\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("NODIR/PLOT.QIR"), std::string::npos) << r.err;
    EXPECT_NE(dir.get("plot.lst").find("INPUT LINE  1  PL"), std::string::npos);
}

// A plane wave stepped over theta and phi: one pass per direction, and the received
// current follows the dipole's own pattern (reciprocity): cos(pi/2 cos t) / sin t.
TEST(EndToEnd, APlaneWaveSweepPrintsTheReceivingPattern) {
    executable_dir dir;
    dir.put("pw.deck",
            "GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE\nFR 0 1 0 0 299.8 0\nPT 2 1 11 11\n"
            "EX 1 3 2 0 30 0 0 30 45 0\nXQ\nEN\n");
    ASSERT_EQ(dir.run("pw.deck\npw.lst\n").status, 0);
    const std::string listing = dir.get("pw.lst");
    ASSERT_NE(listing.find("RECEIVING PATTERN PARAMETERS"), std::string::npos) << listing;
    const auto current = [&](const std::string& angles) {
        const std::size_t at = listing.find(angles);
        return at == std::string::npos ? 0.0 : std::atof(listing.c_str() + at + angles.size());
    };
    const double broadside = current("90.00      0.00"), oblique = current("60.00     45.00");
    ASSERT_GT(broadside, 0);
    const double t = 60 * M_PI / 180, expected = std::cos(M_PI / 2 * std::cos(t)) / std::sin(t);
    EXPECT_NEAR(oblique / broadside, expected, 0.02 * expected);
    EXPECT_EQ(listing.find("NaN"), std::string::npos);
}

TEST(EndToEnd, AListingThatCannotBeWrittenFails) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    executable_dir dir;
    dir.put("full.deck", "GW 1 5 0 0 -0.25 0 0 0.25 0.001\nGE\nEX 0 1 3 0 1.0\nXQ\nEN\n");
    const process_result r = dir.run("full.deck\n/dev/full\n");  // a disk with no room left
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("the listing"), std::string::npos) << r.err;
    EXPECT_EQ(dir.run("full.deck\nfull.lst\n").status, 0);  // the same deck with room to write
}

}  // namespace
}  // namespace qir42::testing
