// The out-of-core factorisation gives the same bits whatever its work area holds (none:
// the two blocks of the matrix array alone; one block; a few; all of a section) and at
// 1, 3 and all threads: the factors on the scratch file, the permutation and the
// listing lines (time lines aside), small-pivot warnings included. Matrices of one
// block, of a last block narrower than the others or of one column, and of two
// sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "listing_capture.hpp"
#include "platform/dispatch.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/scratch_files.hpp"
#include "scratch_directory.hpp"

namespace qir42 {
namespace {

struct Shape {
    const char* name;
    int r, wb, k;
    int small_column;  // a column scaled down to draw a small-pivot warning, or -1
    int nb() const { return (r + wb - 1) / wb; }
    int wl() const { return r - (nb() - 1) * wb; }
};

struct Result {
    std::vector<complex> blocks;  // every record of the unit after the factorisation
    std::vector<std::int32_t> ip;
    std::vector<std::string> lines;
    bool operator==(const Result&) const = default;
};

// per_group: the blocks of the work area; -1 lets faciod choose.
Result factor_on_file(const Shape& s, int per_group) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    const std::int64_t len = static_cast<std::int64_t>(s.r) * s.wb;
    const int nb = s.nb();
    daopen(11, "TAPE11.QIR", "unknown", "", len);
    std::mt19937 gen(700u + s.r);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<complex> a(2 * len);
    for (int rec = 1; rec <= s.k * nb; ++rec) {
        const int b = (rec - 1) % nb + 1;
        for (std::int64_t e = 0; e < len; ++e) {
            const int column = (b - 1) * s.wb + static_cast<int>(e / s.r);
            a[e] = complex(u(gen), u(gen)) * (column == s.small_column ? 1e-6 : 1.0);
        }
        recot(a.data(), 11, 1, len, rec, "Write from CMSET");
    }
    Result result;
    result.ip.resize(static_cast<std::size_t>(s.r) * s.k);
    if (per_group < 0)
        faciod(a.data(), s.r, s.k, result.ip.data(), nb, s.wb, s.wl(), 11);
    else
        factor_detail::faciod_in_groups(a.data(), s.r, s.k, result.ip.data(), nb, s.wb, s.wl(), 11, per_group);
    result.blocks.resize(static_cast<std::size_t>(len) * s.k * nb);
    for (int rec = 1; rec <= s.k * nb; ++rec) recin(result.blocks.data() + (rec - 1) * len, 11, 1, len, rec, "test");
    daclose(11, true);
    for (const std::string& line : listing.lines())
        if (line.find("TIME") == std::string::npos) result.lines.push_back(line);
    return result;
}

const Shape kShapes[] = {
    {"one block", 60, 60, 1, -1},
    {"last block narrower, a small pivot", 230, 40, 1, 70},
    {"last block of one column", 161, 32, 1, -1},
    {"two sections", 90, 25, 2, -1},
    {"many blocks", 300, 7, 1, -1},
};

class BlockGroups : public ::testing::Test {
  protected:
    void TearDown() override { platform::set_thread_count(std::thread::hardware_concurrency()); }
};

TEST_F(BlockGroups, EveryWorkAreaAndThreadCountGivesTheBitsOfBlockPairs) {
    const std::size_t all = std::max(1u, std::thread::hardware_concurrency());
    for (const Shape& s : kShapes) {
        platform::set_thread_count(1);
        const Result pairs = factor_on_file(s, 0);
        ASSERT_FALSE(pairs.lines.empty()) << s.name;  // the time line's empty line at least
        if (s.small_column >= 0) {
            char want[64];
            std::snprintf(want, sizeof want, " LFACTR: PIVOT(%3d)=", s.small_column + 1);
            EXPECT_TRUE(std::any_of(pairs.lines.begin(), pairs.lines.end(),
                                    [&](const std::string& l) { return l.rfind(want, 0) == 0; }))
                << s.name;
        }
        for (const int per_group : {-1, 1, 2, 4, s.nb()}) {
            for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, all}) {
                platform::set_thread_count(threads);
                EXPECT_TRUE(factor_on_file(s, per_group) == pairs)
                    << s.name << ", work area of " << per_group << " blocks, " << threads << " threads";
            }
        }
    }
}

}  // namespace
}  // namespace qir42
