// The out-of-core factorisation gives the same bits whatever its work area holds (none:
// the two blocks of the matrix array alone; one block; a few; all of a section) and at
// 1, 3 and all threads: the factors on the scratch file, the permutation and the
// listing lines (time lines aside), small-pivot warnings included. Matrices of one
// block, of a last block narrower than the others or of one column, and of two
// sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "listing_capture.hpp"
#include "platform/available_cores.hpp"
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

// Opens unit 11 and writes the shape's random sections to it block by block; returns
// them, section after section, each r x r and column-major.
std::vector<complex> write_sections(const Shape& s) {
    const std::int64_t len = static_cast<std::int64_t>(s.r) * s.wb;
    const int nb = s.nb();
    daopen(11, "TAPE11.QIR", "unknown", "", len);
    std::mt19937 gen(700u + s.r);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<complex> block(len), sections(static_cast<std::size_t>(s.r) * s.r * s.k);
    for (int rec = 1; rec <= s.k * nb; ++rec) {
        const int b = (rec - 1) % nb + 1;
        const std::int64_t section = (rec - 1) / nb;
        for (std::int64_t e = 0; e < len; ++e) {
            const int column = (b - 1) * s.wb + static_cast<int>(e / s.r);
            block[e] = complex(u(gen), u(gen)) * (column == s.small_column ? 1e-6 : 1.0);
            if (column < s.r) sections[(section * s.r + column) * s.r + e % s.r] = block[e];
        }
        recot(block.data(), 11, 1, len, rec, "Write from CMSET");
    }
    return sections;
}

// per_group: the blocks of the work area; -1 lets faciod choose.
Result factor_on_file(const Shape& s, int per_group) {
    testing::ScratchDirectory dir;
    testing::ListingCapture listing;
    const std::int64_t len = static_cast<std::int64_t>(s.r) * s.wb;
    const int nb = s.nb();
    write_sections(s);
    std::vector<complex> a(2 * len);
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
    {"blocks wider than a panel", 450, 200, 1, -1},
};

class BlockGroups : public ::testing::Test {
  protected:
    void TearDown() override { platform::set_thread_count(platform::available_cores()); }
};

TEST_F(BlockGroups, EveryWorkAreaAndThreadCountGivesTheBitsOfBlockPairs) {
    const std::size_t all = platform::available_cores();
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

// The blocks on file keep each multiplier column in its own block's row order, and the
// solve brings in the interchanges of the later blocks (from the final permutation) as it
// reads each block: every section's solution must satisfy the section's equations, with
// pivoting that moves rows across many blocks, and two right-hand sides at once.
TEST_F(BlockGroups, TheSolveWithTheFactorsOnFileSatisfiesEverySection) {
    for (const Shape& s : kShapes) {
        testing::ScratchDirectory dir;
        testing::ListingCapture listing;
        const std::vector<complex> sections = write_sections(s);
        const int nb = s.nb(), neq = s.r * s.k, nrh = 2;
        std::vector<complex> a(2 * static_cast<std::size_t>(s.r) * s.wb);
        std::vector<std::int32_t> ip(static_cast<std::size_t>(neq));
        faciod(a.data(), s.r, s.k, ip.data(), nb, s.wb, s.wl(), 11);
        std::vector<complex> rhs(static_cast<std::size_t>(neq) * nrh);
        for (std::size_t i = 0; i < rhs.size(); ++i) rhs[i] = complex(std::cos(0.7 * i), std::sin(1.3 * i));
        std::vector<complex> x = rhs;
        for (int sec = 0; sec < s.k; ++sec)
            ltsolv(a.data(), s.r, ip.data() + sec * s.r, x.data() + sec * s.r, neq, nrh, nb, s.wb, s.wl(),
                   static_cast<std::int64_t>(sec) * nb, 11);
        // The blocks pass through a ring of slots: any ring gives the same bits, from a
        // alone to a ring shorter than the section by one.
        for (const int ring : {1, 2, 3, nb - 1}) {
            std::vector<complex> in_ring = rhs;
            for (int sec = 0; sec < s.k; ++sec)
                factor_detail::ltsolv_in_ring(a.data(), s.r, ip.data() + sec * s.r,
                                              in_ring.data() + sec * s.r, neq, nrh, nb, s.wb, s.wl(),
                                              static_cast<std::int64_t>(sec) * nb, 11, ring);
            EXPECT_TRUE(in_ring == x) << s.name << ", a ring of " << ring << " blocks";
        }
        daclose(11, true);
        // The solve is of the transpose of what is stored: sources along the rows.
        for (int sec = 0; sec < s.k; ++sec)
            for (int h = 0; h < nrh; ++h) {
                // Each equation's residual against the size of its terms (a backward error).
                double worst = 0.0;
                for (int c = 0; c < s.r; ++c) {
                    const complex* column = sections.data() + (static_cast<std::size_t>(sec) * s.r + c) * s.r;
                    const complex want = rhs[h * neq + sec * s.r + c];
                    complex sum = 0.0;
                    double size = std::abs(want);
                    for (int i = 0; i < s.r; ++i) {
                        const complex term = column[i] * x[h * neq + sec * s.r + i];
                        sum += term;
                        size += std::abs(term);
                    }
                    worst = std::max(worst, std::abs(sum - want) / size);
                }
                EXPECT_LT(worst, 1e-12) << s.name << ", section " << sec << ", right-hand side " << h;
            }
    }
}

}  // namespace
}  // namespace qir42
