// The indexed end search and the windowed pair check against the plain quadratic forms,
// on random structures with many near-coincident ends of differing tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "qir42/data/data_modules.hpp"
#include "qir42/input/geometry.hpp"
#include "tests/qir42/listing_capture.hpp"

namespace qir42 {
namespace {

model_data_module& md = model_data;
model_data2_module& md2 = model_data2;

struct end_xyz {
    double x, y, z;
};

// Segments between random points of a small set, each end jittered by up to twice the
// tolerance of a typical segment, so that links depend on each segment's own tolerance.
void random_structure(std::mt19937& rng, int n, double box, double offset = 0.0) {
    std::uniform_real_distribution<double> u(-box, box);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    std::uniform_int_distribution<int> pick(0, 29);
    std::vector<end_xyz> nodes(30);
    for (auto& p : nodes) p = {offset + u(rng), u(rng), offset + u(rng)};
    alloc_model_data(10000);
    alloc_model_data2(md.mmxseg);
    md.n = n;
    md.m = md.n1 = md.m1 = 0;
    md.n2 = md.m2 = 1;
    for (int i = 1; i <= n; ++i) {
        const end_xyz& a = nodes[static_cast<std::size_t>(pick(rng))];
        end_xyz b = nodes[static_cast<std::size_t>(pick(rng))];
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
    const end_xyz p = end_of(j, e);
    const double t = 0.001 * std::sqrt(std::pow(md2.x2(j) - md.x(j), 2) + std::pow(md2.y2(j) - md.y(j), 2) +
                                       std::pow(md2.z2(j) - md.z(j), 2));
    for (int step = 1; step < md.n; ++step) {
        const int k = (j - 1 + step) % md.n + 1;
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

TEST(ConectSearch, PairCheckReportsWhatEveryPairWouldReport) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 10; ++trial) {
        random_structure(rng, 150, 0.5, trial % 2 == 1 ? 1.0e7 : 0.0);
        int expected_lines = 0;
        for (int i = 1; i < md.n; ++i) {
            for (int j = i + 1; j <= md.n; ++j) {
                int kind = 0, c1 = 0, c2 = 0;
                segxct({md.x(i), md.y(i), md.z(i)}, {md2.x2(i), md2.y2(i), md2.z2(i)},
                       {md.x(j), md.y(j), md.z(j)}, {md2.x2(j), md2.y2(j), md2.z2(j)}, md.bi(i), md.bi(j),
                       kind, c1, c2);
                expected_lines += (kind != 0) + c1 + c2;
            }
        }
        int error = 0, warning = 0;
        const auto out = testing::capture_listing([&] { segchk(error, warning); });
        int lines = 0;
        for (std::size_t p = out.listing.find("SEGCHK"); p != std::string::npos;
             p = out.listing.find("SEGCHK", p + 1))
            ++lines;
        EXPECT_EQ(lines, expected_lines) << "trial " << trial;
        EXPECT_GT(expected_lines, 0);
    }
}

}  // namespace
}  // namespace qir42
