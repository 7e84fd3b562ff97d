// What qir42 refuses and what it no longer refuses, through the executable: a full-circle
// arc is a loop (with the impedance the in-process solver gives), an empty structure
// says so, a structure beyond 80,000 segments and a matrix beyond the disk's free room
// are refused at once, the pair check lists at most 100 pairs of a kind, and cards that
// ask for endless work are refused by both engines.
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <cctype>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "executable_run.hpp"

namespace qir42 {
namespace {

using testing::executable_dir;
using testing::process_result;

process_result run_qir42(const executable_dir& dir, const std::string& name, const std::string& deck) {
    dir.put(name + ".deck", deck);
    return dir.run(name + ".deck\n" + name + ".lst\n");
}

// The in-process solver on the same deck: its exit status.
int run_qir2c(const executable_dir& dir, const std::string& name, const std::string& deck) {
    dir.put(name + ".deck", deck);
    const std::string command = "'" KALVOR_BIN "/qir2c' '" + dir.path(name + ".deck") + "' '" +
                                dir.path(name + ".q2c") + "' > /dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string last_line(const std::string& text) {
    std::string s = text;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s.substr(s.rfind('\n') + 1);
}

// The impedance of the first ANTENNA INPUT PARAMETERS row (both engines' rows hold tag,
// segment, V, I, Z as their first eight numbers).
std::complex<double> first_impedance(const std::string& listing) {
    const std::size_t at = listing.find("ANTENNA INPUT PARAMETERS");
    if (at == std::string::npos) return {};
    std::istringstream in(listing.substr(at));
    std::string line;
    std::getline(in, line);  // the rest of the heading
    while (std::getline(in, line) && line.find("E+") == std::string::npos && line.find("E-") == std::string::npos) {
    }
    // qir42 writes the E12.5 fields back to back: split before each sign that follows a digit.
    std::string spaced;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '-' && i > 0 && std::isdigit(static_cast<unsigned char>(line[i - 1]))) spaced += ' ';
        spaced += line[i];
    }
    std::istringstream fields(spaced);
    std::vector<double> v;
    for (double x; fields >> x;) v.push_back(x);
    return v.size() >= 8 ? std::complex<double>(v[6], v[7]) : std::complex<double>();
}

TEST(Limits, AFullCircleArcIsALoopInBothEngines) {
    if (!std::filesystem::exists(KALVOR_BIN "/qir2c")) GTEST_SKIP() << "qir2c not built";
    executable_dir dir;
    const std::string deck =
        "CM loop\nCE\nGA 1 24 0.16 0 360 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 1 0 1 0\nXQ\nEN\n";
    const process_result r = run_qir42(dir, "loop", deck);
    EXPECT_EQ(r.status, 0);
    const std::string listing = dir.get("loop.lst");
    EXPECT_EQ(listing.find("ARCQIR"), std::string::npos);
    ASSERT_EQ(run_qir2c(dir, "loop", deck), 0);
    const std::complex<double> external = first_impedance(listing), in_process = first_impedance(dir.get("loop.q2c"));
    ASSERT_GT(std::abs(in_process), 10.0);
    EXPECT_LT(std::abs(external - in_process) / std::abs(in_process), 0.005) << external << " " << in_process;
}

TEST(Limits, AnEmptyStructureSaysSoAndSolvesNothing) {
    executable_dir dir;
    const char* const decks[] = {"", "CM only comments\nCE\n", "CM no wires\nCE\nGE 0\nFR 0 1 0 0 10 0\nXQ\nEN\n"};
    int k = 0;
    for (const char* deck : decks) {
        const std::string name = "empty" + std::to_string(++k);
        const process_result r = run_qir42(dir, name, deck);
        EXPECT_EQ(r.status, 0) << deck;  // as every input error that ends a run
        const std::string listing = dir.get(name + ".lst");
        EXPECT_EQ(last_line(listing),
                  " CONECT: ERROR - THE STRUCTURE IS EMPTY (NO SEGMENT AND NO PATCH); NOTHING WAS SOLVED")
            << deck;
    }
}

TEST(Limits, StructuresBeyondTheSegmentLimitOrTheDiskAreRefusedAtOnce) {
    executable_dir dir;
    const std::string tail = " 0 0 0 0 0 1000 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 1 0 1 0\nXQ\nEN\n";
    EXPECT_EQ(run_qir42(dir, "over", "CM over\nCE\nGW 1 80001" + tail).status, 0);
    EXPECT_EQ(last_line(dir.get("over.lst")),
              " DATAGN: ERROR - THE STRUCTURE HAS      80001 SEGMENTS, MORE THAN THE LIMIT OF 80000 SEGMENTS");
    // 80,000 segments need about 102 GB of matrix files.
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(dir.path("").c_str(), &fs), 0);
    const double free_bytes = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
    if (free_bytes > 1.0e11) GTEST_SKIP() << "the disk holds the matrix files of 80,000 segments";
    EXPECT_EQ(run_qir42(dir, "disk", "CM disk\nCE\nGW 1 80000" + tail).status, 0);
    const std::string refusal = last_line(dir.get("disk.lst"));
    EXPECT_EQ(refusal.rfind(" FBLOCK: ERROR - THE MATRIX SCRATCH FILES NEED 102", 0), 0u) << refusal;
    EXPECT_NE(refusal.find(" MB FREE"), std::string::npos) << refusal;
    EXPECT_FALSE(dir.exists("TAPE11.QIR"));  // nothing was written
}

TEST(Limits, ThePairCheckListsAHundredPairsOfAKindAndCountsTheRest) {
    executable_dir dir;
    // 61 copies of one wire on top of each other: 9,150 overlapping pairs.
    EXPECT_EQ(run_qir42(dir, "copies", "CM copies\nCE\nGW 1 5 0 0 -0.25 0 0 0.25 0.001\nGM 0 60\nGE 0\nEN\n").status,
              0);
    const std::string listing = dir.get("copies.lst");
    std::size_t overlapping = 0;
    for (std::size_t p = listing.find("ARE PARALLEL AND OVERLAPPING"); p != std::string::npos;
         p = listing.find("ARE PARALLEL AND OVERLAPPING", p + 1))
        ++overlapping;
    EXPECT_EQ(overlapping, 101u);  // 100 pairs and the line of the rest
    EXPECT_NE(listing.find(" SEGCHK: ERROR -       9050 MORE PAIRS OF SEGMENTS ARE PARALLEL AND OVERLAPPING (NOT "
                           "LISTED)"),
              std::string::npos);
}

TEST(Limits, BothEnginesRefuseCardsThatAskForEndlessWork) {
    const bool both = std::filesystem::exists(KALVOR_BIN "/qir2c");
    executable_dir dir;
    const std::string head = "CM bounds\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\n";
    struct Case {
        const char* name;
        std::string cards;
        const char* qir42_line;
    } cases[] = {
        {"sweep", "FR 0 1000000 0 0 10 1\nXQ\nEN\n",
         " RSETFR: ERROR IN FR COMMAND - FREQUENCY COUNT 1000000 IS BEYOND THE LIMIT 100000"},
        {"pattern", "FR 0 1 0 0 299.8 0\nEX 0 1 6 0 1 0\nRP 0 100000 10000 1000 0 0 0.001 0.01\nEN\n",
         " RSETRP: ERROR IN RP COMMAND - POINT COUNT 1000000000 IS BEYOND THE LIMIT 10000000"},
        {"near", "FR 0 1 0 0 299.8 0\nEX 0 1 6 0 1 0\nNE 0 1000 1000 100 0 0 0 0.01 0.01 0.01\nEN\n",
         " RSETNF: ERROR IN NE COMMAND - POINT COUNT 100000000 IS BEYOND THE LIMIT 10000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_qir42(dir, c.name, head + c.cards).status, 0) << c.name;
        EXPECT_EQ(last_line(dir.get(std::string(c.name) + ".lst")), c.qir42_line) << c.name;
        if (!both) continue;
        EXPECT_NE(run_qir2c(dir, c.name, head + c.cards), 0) << c.name;
        EXPECT_NE(dir.get(std::string(c.name) + ".q2c").find("IS BEYOND THE LIMIT"), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace qir42
