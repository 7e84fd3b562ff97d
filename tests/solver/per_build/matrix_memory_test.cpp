// The matrix memory bound: a structure whose matrix fits solves, one that does not ends with
// the allocation-failure status and its message before any fill, and a split sweep runs no
// more jobs than there are matrices that fit (its listing stays that of one job).
#include <cmath>

#include "solution_deck_runner.hpp"
#include "solver/run_driver.hpp"
#include "solver_test_support.hpp"

namespace solver_test {
namespace {

constexpr std::int64_t kEntryBytes = static_cast<std::int64_t>(sizeof(complex));

struct LimitedRun {
    int status = 0;
    std::string listing, messages;
};

LimitedRun run_limited(const std::string& deck_text, long jobs, std::int64_t matrix_bytes) {
    TempFile deck(".deck"), listing(".txt");
    write_file(deck.path(), deck_text);
    RunLimits limits;
    if (matrix_bytes > 0) limits.max_matrix_bytes = matrix_bytes;
    testing::internal::CaptureStderr();
    LimitedRun run;
    run.status = solver_run_limited(deck.path().c_str(), listing.path().c_str(), jobs, limits);
    run.messages = testing::internal::GetCapturedStderr();
    run.listing = read_file(listing.path());
    return run;
}

std::string dipole_deck(int segments, const char* frequencies) {
    return "CM dipole\nCE\nGW 1 " + std::to_string(segments) + " 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 " +
           std::to_string(segments / 2 + 1) + " 0 1. 0.\n" + frequencies + "XQ\nEN\n";
}

// The listing without its timing figures.
std::string untimed(const std::string& listing) {
    std::string out;
    std::stringstream in(without_timings(listing));
    for (std::string line; std::getline(in, line);)
        out += line.find("RUN TIME") != std::string::npos ? "\n" : line + "\n";
    return out;
}

const char* const kAllocationMessage = "qir2c: A memory allocation request has failed - aborting\n";

TEST(MatrixMemory, BoundDecidesWhetherTheMatrixIsAllocated) {
    const std::int64_t entries = 21 * 21;
    struct Case {
        const char* what;
        std::int64_t bytes;
        int status;
    };
    const Case cases[] = {
        {"exactly the matrix", entries * kEntryBytes, 0},
        {"one byte short", entries * kEntryBytes - 1, qir2c::kExitAllocationFailed},
        {"nothing", 1, qir2c::kExitAllocationFailed},
    };
    for (const Case& c : cases) {
        const LimitedRun run = run_limited(dipole_deck(21, "FR 0 1 0 0 299.8 0\n"), 1, c.bytes);
        EXPECT_EQ(run.status, c.status) << c.what;
        if (c.status == 0) {
            EXPECT_NE(run.listing.find("MATRIX TIMING"), std::string::npos) << c.what;
            EXPECT_EQ(run.messages, "") << c.what;
        } else {
            EXPECT_EQ(run.listing.find("MATRIX TIMING"), std::string::npos) << c.what;
            EXPECT_EQ(run.messages, kAllocationMessage) << c.what;
        }
    }
}

TEST(MatrixMemory, StructureBeyondPhysicalMemoryFailsCleanly) {
    // The smallest wire whose matrix exceeds the machine's memory (or the element bound,
    // which ends the run the same way): refused before anything is allocated or filled.
    const double physical = static_cast<double>(qir2c::usable_physical_memory());
    ASSERT_GT(physical, 0);
    const auto wanted = static_cast<std::int64_t>(std::ceil(std::sqrt(physical / kEntryBytes))) + 1;
    const int segments = static_cast<int>(std::min<std::int64_t>(wanted, kMaxStructureElements + 1));
    const LimitedRun run = run_limited(dipole_deck(segments, "FR 0 1 0 0 299.8 0\n"), 1, 0);
    EXPECT_EQ(run.status, qir2c::kExitAllocationFailed) << segments;
    EXPECT_EQ(run.messages, kAllocationMessage);
    EXPECT_EQ(run.listing.find("MATRIX TIMING"), std::string::npos);
}

TEST(MatrixMemory, SweepRunsNoMoreJobsThanMatricesFit) {
    const std::string deck = dipole_deck(21, "FR 0 6 0 0 250. 10.\n");
    const LimitedRun one = run_limited(deck, 1, 0);
    ASSERT_EQ(one.status, 0) << one.listing;
    const std::int64_t matrix = 21 * 21 * kEntryBytes;
    // Room for one, two and plenty of matrices while four jobs are asked for: each job
    // holds a matrix, so with too many jobs the run would fail.
    for (const std::int64_t bytes : {matrix, 2 * matrix + 1, 100 * matrix}) {
        const LimitedRun four = run_limited(deck, 4, bytes);
        EXPECT_EQ(four.status, 0) << bytes;
        EXPECT_EQ(four.messages, "") << bytes;
        EXPECT_EQ(untimed(four.listing), untimed(one.listing)) << bytes;
    }
}

}  // namespace
}  // namespace solver_test
