// The GN2 ground through the qir42 executable on small decks: the table file written by
// the first run and read by the next, a damaged file computed again, the generation
// names, the refusal of an upper medium, a frequency alone against the same frequency in
// a sweep, and the horizontal dipole close to the ground against the in-process solver.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "gn2_listing.hpp"

#if KALVOR_HAVE_RESULTS
#include "results/qir4_context.hpp"
#endif

namespace qir42::testing {
namespace {

// A 0.48 m dipole of 21 segments at 299.8 MHz, `height` metres above the ground.
std::string dipole_deck(const std::string& height, const std::string& ground_card,
                        const std::string& frequency_card = "FR 0 1 0 0 299.8 0\n",
                        const std::string& extra = "") {
    return "CM horizontal dipole over a Sommerfeld ground\nCE\nGW 1 21 -0.24 0 " + height + " 0.24 0 " +
           height + " 0.001\nGE 1\n" + extra + ground_card + frequency_card + "EX 0 1 11 0 1 0\nXQ\nEN\n";
}

const std::string kGround = "GN 2 0 0 0 13 0.005\n";

// The ANTENNA INPUT PARAMETERS blocks: from the heading to the first blank line after the
// rows, one per solution.
std::vector<std::string> input_blocks(const std::string& listing) {
    std::vector<std::string> blocks;
    const std::string heading = "- - - ANTENNA INPUT PARAMETERS - - -";
    for (std::size_t at = listing.find(heading); at != std::string::npos;
         at = listing.find(heading, at + 1)) {
        const std::size_t rows = listing.find("\n     1    11 ", at);
        const std::size_t end = rows == std::string::npos ? std::string::npos : listing.find("\n\n", rows);
        blocks.push_back(listing.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return blocks;
}

// Index of the first line that starts with `text`, or the line count.
std::size_t line_starting(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(text, 0) == 0) return i;
    return lines.size();
}

const std::string kModelLine = std::string(40, ' ') + "FINITE GROUND.  SOMMERFELD SOLUTION GN2";
const std::string kTimeLine = " Time to generate Sommerfeld ground tables =";
const std::string kCompute = " WILL COMPUTE SOMMERFELD-GROUND TABLES";

TEST(Gn2Executable, FirstRunWritesTheTablesAndASecondRunReadsThem) {
    executable_dir dir;
    const std::string deck = dipole_deck("0.3", kGround);
    const run_output first = run(dir, deck);
    ASSERT_EQ(first.status, 0) << first.listing;
    ASSERT_TRUE(dir.exists("SOMD.QIR"));
    const auto lines = lines_of(first.listing);
    const std::size_t unable = line_starting(lines, " GNDINO: UNABLE TO OPEN FILE SOMD.QIR");
    const std::size_t compute = line_starting(lines, kCompute), time = line_starting(lines, kTimeLine);
    const std::size_t model = line_starting(lines, kModelLine);
    ASSERT_LT(model, lines.size());
    EXPECT_EQ(lines[unable - 1], "");
    EXPECT_EQ(compute, unable + 1);
    EXPECT_LT(compute, time);
    EXPECT_LT(time, model);
    EXPECT_EQ(lines[time].substr(51), " seconds");
    const std::vector<std::string> written = input_blocks(first.listing);
    ASSERT_EQ(written.size(), 1u);

    const run_output second = run(dir, deck);
    ASSERT_EQ(second.status, 0);
    const auto again = lines_of(second.listing);
    EXPECT_EQ(line_starting(again, " GNDINO"), again.size());
    EXPECT_EQ(line_starting(again, kTimeLine), again.size());
    EXPECT_LT(line_starting(again, kModelLine), again.size());
    EXPECT_EQ(input_blocks(second.listing), written);
}

// Cut short anywhere (inside the first record, between records, inside the last one),
// the file takes the wrong-format path: computed again, the same result, and a complete
// file written in its place.
TEST(Gn2Executable, ATruncatedTableFileIsComputedAgainWithTheSameResult) {
    executable_dir dir;
    const std::string deck = dipole_deck("0.3", kGround);
    const run_output first = run(dir, deck);
    ASSERT_EQ(first.status, 0);
    const std::string whole = dir.get("SOMD.QIR");
    ASSERT_GT(whole.size(), 100u);
    for (const std::size_t keep : {std::size_t{0}, std::size_t{6}, whole.size() / 2, whole.size() - 4}) {
        dir.put("SOMD.QIR", whole.substr(0, keep));
        const run_output again = run(dir, deck);
        ASSERT_EQ(again.status, 0) << keep;
        const auto lines = lines_of(again.listing);
        EXPECT_LT(line_starting(lines, " GNDINO: File has the wrong format: SOMD.QIR"), lines.size()) << keep;
        EXPECT_LT(line_starting(lines, kTimeLine), line_starting(lines, kModelLine)) << keep;
        EXPECT_EQ(input_blocks(again.listing), input_blocks(first.listing)) << keep;
        EXPECT_EQ(dir.get("SOMD.QIR"), whole) << keep;
    }
}

// Two frequencies give two grounds (the conductivity term changes): the second is
// looked for and written under the next generation name.
TEST(Gn2Executable, EachNewGroundUsesTheNextGenerationName) {
    struct Case {
        const char* card;
        std::vector<std::string> written;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"GN 2 0 0 0 13 0.005\n", {"SOMD.QIR", "SOMD1.QIR"}, {"SOMD2.QIR"}},
        {"GN 2 0 0 0 13 0.005 0 0 0 0 tables.dat\n", {"TABLES.DAT", "TABLES1.DAT"}, {"SOMD.QIR"}},
        {"GN 2 0 0 0 13 0.005 0 0 0 0 mytab\n", {"MYTAB", "MYTAB1.QIR"}, {"SOMD.QIR"}},
        {"GN 2 0 0 0 13 0.005 0 0 0 0 nofile\n", {}, {"NOFILE", "NOFILE1.QIR", "SOMD.QIR"}},
    };
    for (const Case& c : cases) {
        executable_dir dir;
        const run_output r = run(dir, dipole_deck("0.3", c.card, "FR 0 2 0 0 299.8 -100\n"));
        ASSERT_EQ(r.status, 0) << c.card;
        EXPECT_EQ(input_blocks(r.listing).size(), 2u) << c.card;
        for (const std::string& name : c.written) EXPECT_TRUE(dir.exists(name)) << c.card << name;
        for (const std::string& name : c.absent) EXPECT_FALSE(dir.exists(name)) << c.card << name;
    }
}

// A table file that cannot be created (its directory does not exist): the tables are
// computed, then the run stops with the GNDNEW line before the model line.
TEST(Gn2Executable, AnUncreatableTableFileStopsWithTheGndnewLine) {
    executable_dir dir;
    const run_output r = run(dir, dipole_deck("0.3", "GN 2 0 0 0 13 0.005 0 0 0 0 nodir/t.qir\n"));
    EXPECT_EQ(r.status, 0);
    const auto lines = lines_of(r.listing);
    const std::size_t unable = line_starting(lines, " GNDINO: UNABLE TO OPEN FILE NODIR/T.QIR");
    const std::size_t time = line_starting(lines, kTimeLine);
    const std::size_t refused = line_starting(lines, " GNDNEW: ERROR OPENING FILE FOR OUTPUT: NODIR/T.QIR");
    ASSERT_LT(refused, lines.size()) << r.listing;
    EXPECT_LT(unable, time);
    EXPECT_LT(time, refused);
    EXPECT_EQ(line_starting(lines, kModelLine), lines.size());
    EXPECT_TRUE(input_blocks(r.listing).empty());
}

TEST(Gn2Executable, AnUpperMediumStopsTheRunWithItsLine) {
    executable_dir dir;
    const run_output r = run(dir, dipole_deck("0.3", kGround, "FR 0 1 0 0 299.8 0\n", "UM 0 0 0 0 2.0 0\n"));
    EXPECT_EQ(r.status, 0);
    const auto lines = lines_of(r.listing);
    const std::size_t refused = line_starting(lines, " SETGND: ERROR - GN2");
    ASSERT_LT(refused, lines.size()) << r.listing;
    EXPECT_TRUE(input_blocks(r.listing).empty());
    EXPECT_FALSE(dir.exists("SOMD.QIR"));
}

// The last frequency of a sweep gives the same listing rows as the same frequency alone,
// each in a fresh directory (so the sweep computes every ground it meets).
TEST(Gn2Executable, AFrequencyAloneEqualsTheSameFrequencyInASweep) {
    executable_dir alone_dir, sweep_dir;
    const run_output alone = run(alone_dir, dipole_deck("0.3", kGround));
    const run_output sweep = run(sweep_dir, dipole_deck("0.3", kGround, "FR 0 3 0 0 250 24.9\n"));
    ASSERT_EQ(alone.status, 0);
    ASSERT_EQ(sweep.status, 0);
    const auto one = input_blocks(alone.listing), three = input_blocks(sweep.listing);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2], one[0]);
    EXPECT_NE(three[0], one[0]);
}

#if KALVOR_HAVE_RESULTS
std::complex<double> feed_impedance(const kalvor::OutputContext& context) {
    if (context.arrayOfFeedpoints().empty() || context.arrayOfFeedpoints().front()->empty()) return {};
    const kalvor::FeedpointInfo& f = *context.arrayOfFeedpoints().front()->front().info();
    return {f.zr, f.zi};
}

// A tenth of a wavelength above the ground, where the Sommerfeld ground differs from the
// reflection coefficients, both solvers' Sommerfeld grounds give the same impedance.
TEST(Gn2Executable, CloseToTheGroundAgreesWithTheInProcessSolver) {
    const std::string qir2c = KALVOR_BIN "/qir2c";
    if (!std::filesystem::exists(qir2c)) GTEST_SKIP() << "qir2c not built";
    executable_dir dir;
    const std::string deck = dipole_deck("0.1", kGround);
    const run_output r = run(dir, deck);
    ASSERT_EQ(r.status, 0);
    const std::string external_path = dir.path("gn2.lst");
    const auto external = kalvor::QIR4Context::create(external_path, "", external_path, external_path, {}, {},
                                                      kalvor::OutputContext::kExternalEngine);
    const std::string in_process_path = dir.path("gn2.qir2c");
    ASSERT_EQ(std::system(("cd '" + dir.path("") + "' && '" + qir2c + "' gn2.deck '" + in_process_path +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    const auto in_process = kalvor::OutputContext::create("gn2", "", in_process_path, "gn2", {}, {});
    const std::complex<double> z42 = feed_impedance(*external), z2c = feed_impedance(*in_process);
    ASSERT_GT(std::abs(z2c), 1.0);
    EXPECT_LT(std::abs(z42 - z2c), 0.01 * std::abs(z2c)) << "qir42 " << z42 << " qir2c " << z2c;
    // And both differ from the reflection-coefficient ground there.
    const run_output reflection = run(dir, dipole_deck("0.1", "GN 0 0 0 0 13 0.005\n"));
    dir.put("gn0.lst", reflection.listing);
    const std::string gn0_path = dir.path("gn0.lst");
    const auto gn0 = kalvor::QIR4Context::create(gn0_path, "", gn0_path, gn0_path, {}, {},
                                                 kalvor::OutputContext::kExternalEngine);
    EXPECT_GT(std::abs(feed_impedance(*gn0) - z2c), 0.05 * std::abs(z2c));
}
#endif

}  // namespace
}  // namespace qir42::testing
