// The indexed end search and the windowed pair check against the plain quadratic forms,
// on random structures with many near-coincident ends of differing tolerances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qir42/data/data_modules.hpp"
#include "qir42/input/geometry.hpp"
#include "tests/qir42/listing_capture.hpp"

namespace qir42 {
namespace {

// Both names are bound to the module objects and not to their arrays, so they stay valid when the
// arrays are allocated again. The generator, the reference search and the code under test all work
// on this one global structure; each trial must therefore build its own before calling anything.
model_data_module& md = model_data;
model_data2_module& md2 = model_data2;

struct end_xyz {
    double x, y, z;
};

// Segments between random points of a small set, each end jittered by up to twice the
// tolerance of a typical segment, so that links depend on each segment's own tolerance.
void random_structure(std::mt19937& rng, int n, double box, double offset = 0.0) {
    // box is the half-width of the cloud of nodes and so sets the typical segment length. With box
    // 1 a tolerance is near 0.001 and the jitter decides which ends meet; with box 1e6 it is
    // usually far above the jitter.
    std::uniform_real_distribution<double> u(-box, box);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    std::uniform_int_distribution<int> pick(0, 29);
    std::vector<end_xyz> nodes(30);
    // The offset moves x and z but leaves y around zero, so the coordinates of one point can
    // differ greatly in magnitude.
    for (auto& p : nodes) p = {offset + u(rng), u(rng), offset + u(rng)};
    // This must come first: the second allocation takes its size from mmxseg.
    alloc_model_data(10000);
    alloc_model_data2(md.mmxseg);
    md.n = n;
    md.m = md.n1 = md.m1 = 0;
    md.n2 = md.m2 = 1;
    for (int i = 1; i <= n; ++i) {
        const end_xyz& a = nodes[static_cast<std::size_t>(pick(rng))];
        end_xyz b = nodes[static_cast<std::size_t>(pick(rng))];
        // Picking one node twice would leave a segment no longer than the jitter, with almost no
        // tolerance. The exact comparison works because both are copies of the same node, and b is
        // a copy, so the shift does not move the node for later segments.
        if (a.x == b.x) b.x += 1.0;
        md.x(i) = a.x + jitter(rng);
        md.y(i) = a.y + jitter(rng);
        md.z(i) = a.z + jitter(rng);
        md2.x2(i) = b.x + jitter(rng);
        md2.y2(i) = b.y + jitter(rng);
        md2.z2(i) = b.z + jitter(rng);
        md.bi(i) = 0.001;
        md.itag(i) = 1;
    }
}

end_xyz end_of(int k, int e) {
    return e == 1 ? end_xyz{md.x(k), md.y(k), md.z(k)} : end_xyz{md2.x2(k), md2.y2(k), md2.z2(k)};
}

// The search as the check defines it: the first other segment in cyclic order from j + 1.
int plain_link(int j, int e) {
    // The tolerance is 0.001 of the length of segment j alone, so links need not be mutual: a long
    // segment can reach an end whose own short segment does not reach back.
    const end_xyz p = end_of(j, e);
    const double t = 0.001 * std::sqrt(std::pow(md2.x2(j) - md.x(j), 2) + std::pow(md2.y2(j) - md.y(j), 2) +
                                       std::pow(md2.z2(j) - md.z(j), 2));
    for (int step = 1; step < md.n; ++step) {
        // Steps 1 to n - 1 visit each other segment once and leave j out. With n = 200 and j =
        // 199, step 1 gives 200 and step 2 wraps to (198 + 2) % 200 + 1 = 1.
        const int k = (j - 1 + step) % md.n + 1;
        // End 1 is tried before end 2, which settles the sign when both lie within the tolerance.
        // Equal end numbers give -k, unequal ones k.
        for (int f = 1; f <= 2; ++f) {
            const end_xyz q = end_of(k, f);
            if (std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) <= t)
                return f == e ? -k : k;
        }
    }
    return 0;
}

TEST(ConectSearch, IndexedSearchFindsTheSameLinksAsTheScan) {
    std::mt19937 rng(20261226);
    for (int trial = 0; trial < 20; ++trial) {
        // Even trials use the small box, every second one of them shifted by 1e9, where doubles
        // are about 1.2e-7 apart, still well below the jitter. Odd trials use the large box.
        random_structure(rng, 200, trial % 2 == 0 ? 1.0 : 1.0e6, trial % 4 == 2 ? 1.0e9 : 0.0);
        std::vector<int> expected1(201), expected2(201);
        for (int j = 1; j <= md.n; ++j) {
            expected1[static_cast<std::size_t>(j)] = plain_link(j, 1);
            expected2[static_cast<std::size_t>(j)] = plain_link(j, 2);
        }
        testing::capture_listing([] { conect(0, -1); });
        for (int j = 1; j <= md.n; ++j) {
            ASSERT_EQ(md.icon1(j), expected1[static_cast<std::size_t>(j)])
                << "trial " << trial << " segment " << j;
            ASSERT_EQ(md.icon2(j), expected2[static_cast<std::size_t>(j)])
                << "trial " << trial << " segment " << j;
        }
    }
}

// Each kind of finding lists its first 100 pairs, in pair order, and counts the rest in
// one line; structures large enough to be checked on several threads list the same.
TEST(ConectSearch, PairCheckReportsWhatEveryPairWouldReport) {
    // The order matters: entries 0 to 3 stand for the kinds 1 to 4 that segxct returns, and entry
    // 4 for its two centre flags.
    const char* const kinds[] = {"ARE PARALLEL AND OVERLAPPING", "ARE PARALLEL AND SEPARATED",
                                 "INTERSECT AT A MIDPOINT", "CROSS AT A MIDPOINT", "THE CENTER OF SEGMENT"};
    const char* const rests[] = {"MORE PAIRS OF SEGMENTS ARE PARALLEL AND OVERLAPPING",
                                 "MORE PAIRS OF SEGMENTS ARE PARALLEL AND SEPARATED",
                                 "MORE PAIRS OF SEGMENTS INTERSECT AT A MIDPOINT",
                                 "MORE PAIRS OF SEGMENTS CROSS AT A MIDPOINT",
                                 "MORE SEGMENT CENTERS LIE WITHIN THE VOLUME"};
    struct finding {
        int kind, a, b;
        bool operator==(const finding&) const = default;
    };
    std::mt19937 rng(7);
    bool some_kind_capped = false;
    for (int trial = 0; trial < 12; ++trial) {
        random_structure(rng, trial < 10 ? 150 : 2500, 0.5, trial % 2 == 1 ? 1.0e7 : 0.0);
        long expected[5] = {};
        std::vector<finding> expected_lines;
        // Counting goes on past 100 while storing stops, so the excess can be compared with the
        // closing line of that kind.
        const auto note = [&](int kind, int a, int b) {
            if (++expected[kind] <= 100) expected_lines.push_back({kind, a, b});
        };
        for (int i = 1; i < md.n; ++i) {
            for (int j = i + 1; j <= md.n; ++j) {
                int kind = 0, c1 = 0, c2 = 0;
                segxct({md.x(i), md.y(i), md.z(i)}, {md2.x2(i), md2.y2(i), md2.z2(i)},
                       {md.x(j), md.y(j), md.z(j)}, {md2.x2(j), md2.y2(j), md2.z2(j)}, md.bi(i), md.bi(j),
                       kind, c1, c2);
                // One pair can add up to three findings. The centre flags keep their direction: c1
                // is noted as (i, j), c2 as (j, i).
                if (kind != 0) note(kind - 1, i, j);
                if (c1 != 0) note(4, i, j);
                if (c2 != 0) note(4, j, i);
            }
        }
        int error = 0, warning = 0;
        const auto out = testing::capture_listing([&] { segchk(error, warning); });
        long rest[5] = {};
        std::vector<finding> lines;
        std::istringstream in(out.listing);
        for (std::string line; std::getline(in, line);) {
            for (int k = 0; k < 5; ++k) {
                // The closing lines are tested first because four of them contain the text of a
                // single finding and would otherwise be read as a pair.
                if (line.find(rests[k]) != std::string::npos) {
                    rest[k] = std::stol(line.substr(line.find('-') + 1));
                    break;
                }
                if (line.find(kinds[k]) != std::string::npos) {
                    // The two segment numbers (I4 fields, which meet the text at 4 digits).
                    finding f{k, 0, 0};
                    int* number = &f.a;
                    // Starting at the word SEGMENT skips digits earlier in the line. The pointer
                    // goes from a to b and then to null, which ends the scan after two numbers.
                    for (std::size_t c = line.find("SEGMENT"); c < line.size() && number != nullptr; ++c) {
                        if (!std::isdigit(static_cast<unsigned char>(line[c]))) continue;
                        std::size_t used = 0;
                        *number = std::stoi(line.substr(c), &used);
                        c += used;
                        number = number == &f.a ? &f.b : nullptr;
                    }
                    lines.push_back(f);
                    break;
                }
            }
        }
        EXPECT_TRUE(lines == expected_lines) << "trial " << trial;
        long total = 0;
        for (int k = 0; k < 5; ++k) {
            // With 250 findings the closing line must say 150; with 100 or fewer there must be
            // none, and rest stays 0.
            EXPECT_EQ(rest[k], std::max(expected[k] - 100, 0L)) << "trial " << trial << " kind " << k;
            some_kind_capped = some_kind_capped || expected[k] > 100;
            total += expected[k];
        }
        EXPECT_GT(total, 0);
        // Overlapping pairs and midpoint intersections count as errors, the other three kinds as
        // warnings.
        EXPECT_EQ(error != 0, expected[0] + expected[2] > 0) << "trial " << trial;
        EXPECT_EQ(warning != 0, expected[1] + expected[3] + expected[4] > 0) << "trial " << trial;
    }
    // Without one trial above 100 findings the cap would pass untested.
    EXPECT_TRUE(some_kind_capped);
}

}  // namespace
}  // namespace qir42
