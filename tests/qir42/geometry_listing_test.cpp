// Golden listings of the geometry section for small decks.
//
// Each deck tests/fixtures/qir42/<name>.deck has its listing beside it in <name>.listing.
// Set QIR42_UPDATE_GOLDEN=1 to rewrite the listings after a deliberate change, then read
// the diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/qir42/geometry_run.hpp"

namespace qir42 {
namespace {

// Runs small decks through the geometry section in memory and checks the listings it prints. One
// test compares a deck's whole listing byte for byte with the stored one. The other searches fresh
// runs for single lines written out here, so rewriting the stored listings cannot hide a change in
// those lines. Files are read in binary to keep line endings as they are, and one that cannot be
// opened reads as empty text.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class GeometryListing : public ::testing::TestWithParam<const char*> {};

TEST_P(GeometryListing, MatchesTheGoldenListing) {
    const std::string base = std::string(KALVOR_FIXTURES) + "/qir42/" + GetParam();
    const testing::geometry_run run = testing::run_geometry(read_file(base + ".deck"));
    EXPECT_FALSE(run.stopped) << run.listing;
    if (std::getenv("QIR42_UPDATE_GOLDEN") != nullptr) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the comparison below reads it back.
        std::ofstream(base + ".listing", std::ios::binary) << run.listing;
    }
    EXPECT_EQ(run.listing, read_file(base + ".listing"));
}

INSTANTIATE_TEST_SUITE_P(Decks, GeometryListing,
                         ::testing::Values("dipole", "tee", "gx110", "gr6", "surface_sc", "surface_sm",
                                           "wire_on_patch"));

TEST(GeometryListingLines, KeyLinesOfTheSmallDecks) {
    const std::string fixtures = std::string(KALVOR_FIXTURES) + "/qir42/";
    struct key_line {
        const char* deck;
        const char* line;
    };
    // The figures follow from the geometry: the dipole's 0.5 length over 11 segments gives 0.04545
    // each, with segment 6 centred at 0, and two symmetry planes turn gx110's cell of 10 segments
    // into 40.
    const key_line lines[] = {
        {"dipole",
         "     1    0.00000    0.00000   -0.25000     0.00000    0.00000    0.25000    0.00100     11        "
         "1    11       1\n"},
        {"dipole",
         "   TOTAL SEGMENTS USED=   11     NO. SEG. IN A SYMMETRIC CELL=   11     SYMMETRY FLAG=  0\n"},
        {"dipole",
         "     6   0.00000   0.00000   0.00000   0.04545   90.00000   0.00000   0.00100     5    6    7      "
         "1\n"},
        {"tee", "     1        -1    2   -3\n"},
        {"gx110",
         "   TOTAL SEGMENTS USED=   40     NO. SEG. IN A SYMMETRIC CELL=   10     SYMMETRY FLAG=  1\n"},
        {"gx110", " STRUCTURE HAS 2 PLANES OF SYMMETRY\n"},
        {"gr6", " STRUCTURE HAS   6 FOLD ROTATIONAL SYMMETRY\n"},
        {"wire_on_patch", "   TOTAL PATCHES USED=    4      NO. PATCHES IN A SYMMETRIC CELL=    4\n"},
    };
    for (const key_line& k : lines) {
        const testing::geometry_run run = testing::run_geometry(read_file(fixtures + k.deck + ".deck"));
        // Column spacing must match exactly, and the newline ending each text pins the end of the
        // line.
        EXPECT_NE(run.listing.find(k.line), std::string::npos) << k.deck << ": " << k.line;
    }
}

}  // namespace
}  // namespace qir42
