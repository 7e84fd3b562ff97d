// The GN2 ground-table file: generation names, the round trip, the memory path, NOFILE,
// and the damaged, foreign and half-written files that must never be trusted.
#include "qir42/ground/ground_table_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "../solution/listing_capture.hpp"
#include "../solution/scratch_directory.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"

namespace qir42 {
namespace {

// Checks the ground tables along three routes, computed, read from the file or kept in memory, by
// running gndino on this permittivity or a multiple of it. State is shared through global blocks:
// setting gndcom.nreg to 0 forgets the tables in memory, and setting gndfil.file_generation to 0
// makes the next call look for the first file name again. The captured listing shows which route
// ran, since a reused table prints nothing and a computation prints its time line.
const complex kEpsc(10.0, -4.0);

// The number goes in before the first dot, and a name without a suffix gains .QIR only from
// generation 1 on. Only the last three digits are used (1234 gives SOMD234.QIR), and a long suffix
// is cut to ten characters, dot included.
TEST(Gn2TableNames, GenerationRule) {
    struct Case {
        const char* base;
        int n;
        const char* name;
    };
    for (const Case c : {Case{"SOMD.QIR", 0, "SOMD.QIR"}, Case{"SOMD.QIR", 1, "SOMD1.QIR"},
                         Case{"SOMD.QIR", 12, "SOMD12.QIR"}, Case{"SOMD.QIR", 1234, "SOMD234.QIR"},
                         Case{"GROUND", 0, "GROUND"}, Case{"GROUND", 1, "GROUND1.QIR"},
                         Case{"A.B.C", 2, "A2.B.C"}, Case{"X.LONGSUFFIXES", 3, "X3.LONGSUFFI"}}) {
        EXPECT_EQ(fixed_text<40>(generation_name(c.base, c.n)).trimmed(), c.name) << c.base << " " << c.n;
        // The raw result is blank-padded to a fixed width, which is why the comparison above trims
        // it first.
        EXPECT_EQ(generation_name(c.base, c.n).size(), 40u);
    }
    gndfil.base_name = "SOMD.QIR";
    gndfil.file_generation = 0;
    EXPECT_EQ(next_table_name(), "SOMD.QIR");
    EXPECT_EQ(next_table_name(), "SOMD1.QIR");
    // The counter holds the generation to try next, so it stands at 2 after names 0 and 1 were
    // handed out.
    EXPECT_EQ(gndfil.file_generation, 2);
}

class Gn2TableFile : public ::testing::Test {
  protected:
    void SetUp() override {
        gndfil.base_name = "SOMD.QIR";
        gndfil.file_generation = 0;
        gndcom.nreg = 0;  // nothing in memory
        gnd.ground_type = 2;
    }
    // The tests use bare file names and list ".", so they rely on this member for an empty working
    // directory.
    testing::ScratchDirectory dir_;

    // Holds copies, not references, because the next gndino call overwrites the same global
    // blocks.
    struct Snapshot {
        decltype(gridy.values) values;
        decltype(cofit.coefficients) coefficients;
        complex ck1;
        double grid_depth_max;
    };
    static Snapshot snapshot() {
        return {gridy.values, cofit.coefficients, gnrzz.ck1, gregon.grid_depth_max};
    }
    // Equality is exact, with no tolerance: a table read back or computed again must reproduce
    // each value, and a NaN on either side fails.
    static void expect_same(const Snapshot& a, const Snapshot& b) {
        EXPECT_TRUE(a.values == b.values);
        EXPECT_TRUE(a.coefficients == b.coefficients);
        EXPECT_EQ(a.ck1, b.ck1);
        EXPECT_EQ(a.grid_depth_max, b.grid_depth_max);
    }
    // Matches only the start of the line, since the elapsed time after it varies from run to run.
    static bool computed(const std::vector<std::string>& lines) {
        for (const auto& l : lines)
            if (l.rfind(" Time to generate Sommerfeld ground tables =", 0) == 0) return true;
        return false;
    }
};

TEST_F(Gn2TableFile, WrittenOnceThenReadBackBitForBit) {
    Snapshot first;
    {
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
        const auto lines = listing.lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "");
        // The name is printed as its whole padded field, so the trailing blanks belong to the
        // expected text.
        EXPECT_EQ(lines[1], " GNDINO: UNABLE TO OPEN FILE SOMD.QIR                                ");
        EXPECT_EQ(lines[2], " WILL COMPUTE SOMMERFELD-GROUND TABLES");
        EXPECT_TRUE(computed(lines));
        first = snapshot();
    }
    EXPECT_TRUE(std::filesystem::exists("SOMD.QIR"));
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string(), "SOMD.QIR");  // no temporary left behind
    // Both resets are needed: with nreg kept, the call could be answered from memory, and with the
    // counter still at 1 it would look for SOMD1.QIR.
    gndcom.nreg = 0;
    gndfil.file_generation = 0;
    // Spoils one grid value, so that the final comparison cannot pass on tables merely left over
    // from the first call.
    gridy.values[0][0] = 0.0;
    testing::ListingCapture listing;
    gndino(kEpsc, 21);
    EXPECT_TRUE(listing.lines().empty());
    expect_same(first, snapshot());
}

TEST_F(Gn2TableFile, SameGroundStaysInMemoryAndRederivesItsConstants) {
    {
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
    }
    const Snapshot first = snapshot();
    // The ground set-up rewrites ck1 with its own 2 pi every frequency; the memory path
    // must not leave that in force.
    gnrzz.ck1 = 6.2831853071796 * std::sqrt(kEpsc);
    // A value no call would leave here; the last check shows that gndino replaced it with ck1.
    gparm.ground_k = 99.0;
    std::filesystem::remove("SOMD.QIR");
    testing::ListingCapture listing;
    // A relative change of 5e-5 still counts as the same ground. The constants must match the
    // first run exactly, so they follow the permittivity of the kept tables and not the one asked
    // for here.
    gndino(kEpsc * (1.0 + 5e-5), 21);
    EXPECT_TRUE(listing.lines().empty());
    EXPECT_EQ(gndfil.file_generation, 1);
    EXPECT_FALSE(std::filesystem::exists("SOMD.QIR"));
    expect_same(first, snapshot());
    EXPECT_EQ(gparm.ground_k, gnrzz.ck1);
}

TEST_F(Gn2TableFile, NewGroundTriesTheNextGenerationAndNofileWritesNothing) {
    gndfil.base_name = "NOFILE";
    {
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
        EXPECT_EQ(listing.lines()[1].substr(0, 35), " GNDINO: UNABLE TO OPEN FILE NOFILE");
        // Doubling the permittivity makes it a new ground, which takes generation 1.
        gndino(kEpsc * 2.0, 21);
        EXPECT_EQ(listing.lines().size() > 4, true);
    }
    EXPECT_EQ(gndfil.file_generation, 2);
    // The second name is no longer NOFILE itself, yet the empty directory below shows that writing
    // stays off for it too.
    EXPECT_EQ(gndfil.current_name.trimmed(), "NOFILE1.QIR");
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(Gn2TableFile, AcceptsAFileWithinOnePerMille) {
    {
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
    }
    const Snapshot first = snapshot();
    gndcom.nreg = 0;
    gndfil.file_generation = 0;
    testing::ListingCapture listing;
    // With memory cleared, this 5e-4 deviation is judged against the permittivity in the file. The
    // snapshot must still match, so ck1 comes from the file's ground.
    gndino(kEpsc * (1.0 + 5e-4), 21);
    EXPECT_FALSE(computed(listing.lines()));
    expect_same(first, snapshot());
}

TEST_F(Gn2TableFile, ForeignPermittivityIsComputedAgain) {
    {
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
    }
    gndcom.nreg = 0;
    gndfil.file_generation = 0;
    testing::ListingCapture listing;
    // One per cent is ten times the accepted deviation, so both permittivities are reported before
    // the tables are computed.
    gndino(kEpsc * 1.01, 21);
    const auto lines = listing.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 26), " GNDINO: EPSC FROM FILE = ");
    EXPECT_EQ(lines[2].substr(0, 24), "              SHOULD BE ");
    EXPECT_EQ(lines[3], " WILL COMPUTE SOMMERFELD-GROUND TABLES");
    EXPECT_TRUE(computed(lines));
}

// Damaged files: cut short at several places, or with counts that do not fit the
// tables. Each is recomputed (and rewritten) with the result of a clean computation.
TEST_F(Gn2TableFile, DamagedFilesAreRecomputedWithTheSameResult) {
    {
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
    }
    const Snapshot clean = snapshot();
    std::vector<char> bytes;
    {
        std::ifstream in("SOMD.QIR", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 1000u);
    // Patches a copy, leaving the good bytes for the next case. Offsets count from the start of
    // the file, record-length markers included, and memcpy avoids any alignment demand.
    auto with_int_at = [&](std::size_t offset, int value) {
        std::vector<char> b = bytes;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    auto with_real_at = [&](std::size_t offset, double value) {
        std::vector<char> b = bytes;
        std::memcpy(b.data() + offset, &value, 8);
        return b;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Record 1 (4 + 20 + 4 bytes), then region 1: 2a and 2b (68 each), 2c (56), 2d (88),
    // 2e (16), and its first coefficient record, whose data start 4 bytes in.
    const std::size_t region = 28, first_coefficient = region + 68 + 68 + 56 + 88 + 16 + 4;
    // Each record sits between two 4-byte lengths. Offset 4 is therefore the first integer of
    // record 1, the first coefficient lies at 28 + 296 + 4 = 328, and the last grid value starts
    // 12 bytes before the end. Cutting 3 bytes damages only the closing length of the last record.
    const std::vector<std::vector<char>> damaged = {
        std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2),
        std::vector<char>(bytes.begin(), bytes.end() - 3),
        std::vector<char>(bytes.begin(), bytes.begin() + 10),
        with_int_at(4, 1000),     // nreg
        with_int_at(4, -1),       // nreg
        with_int_at(0, 1 << 30),  // a record length beyond the file
        with_real_at(first_coefficient, inf),                                    // a fit coefficient
        with_real_at(region + 68 + 68 + 4, std::numeric_limits<double>::quiet_NaN()),  // a region limit
        with_real_at(bytes.size() - 4 - 8, -inf),                                // the last grid value
    };
    for (std::size_t k = 0; k < damaged.size(); ++k) {
        {
            std::ofstream out("SOMD.QIR", std::ios::binary | std::ios::trunc);
            out.write(damaged[k].data(), static_cast<std::streamsize>(damaged[k].size()));
        }
        gndcom.nreg = 0;
        gndfil.file_generation = 0;
        // A marker that survives into the comparison if the recomputation fails to refill the
        // grid.
        gridy.values[0][5] = 12345.0;
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
        const auto lines = listing.lines();
        ASSERT_GE(lines.size(), 3u) << k;
        EXPECT_EQ(lines[1], " GNDINO: File has the wrong format: SOMD.QIR                                ")
            << k;
        EXPECT_TRUE(computed(lines)) << k;
        expect_same(clean, snapshot());
        // And the file was written again, whole.
        std::ifstream in("SOMD.QIR", std::ios::binary);
        const std::vector<char> again{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(again.size(), bytes.size()) << k;
    }
}

// A reader that opened the old file keeps a whole file while a new one is written.
TEST_F(Gn2TableFile, RewritingNeverShowsHalfAFile) {
    {
        testing::ListingCapture listing;
        gndino(kEpsc, 21);
    }
    std::ifstream held("SOMD.QIR", std::ios::binary);
    const auto size = std::filesystem::file_size("SOMD.QIR");
    // The held stream was opened before this call and is drained after it, and must still deliver
    // the full length.
    gndnew(21, "SOMD.QIR");
    const std::vector<char> seen{std::istreambuf_iterator<char>(held), {}};
    EXPECT_EQ(seen.size(), size);
}

// The line must be in the listing before stop_run is thrown. Here the name appears as passed,
// without padding.
TEST_F(Gn2TableFile, UnwritableNameStopsWithItsLine) {
    testing::ListingCapture listing;
    EXPECT_THROW(gndnew(21, "no_such_directory/SOMD.QIR"), stop_run);
    ASSERT_FALSE(listing.lines().empty());
    EXPECT_EQ(listing.lines().back(), " GNDNEW: ERROR OPENING FILE FOR OUTPUT: no_such_directory/SOMD.QIR");
}

}  // namespace
}  // namespace qir42
