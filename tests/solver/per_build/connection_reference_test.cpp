// The connection analysis against its rules written out plainly, on random structures
// crowded with junctions: which ends join, the walks that give up, and the averaged
// junction points.
#include <algorithm>
#include <cmath>

#include "solver/walk_forecast.hpp"
#include "solver_test_support.hpp"

namespace solver_test {
namespace {

// The rule that decides which ends join, written out plainly: for each end in turn the
// first other segment in cyclic order with an end within 0.001 of the segment's length
// (L1 distance, end 1 before end 2), ends on or near the ground taken by the ground.
struct ReferenceEnds {
    std::vector<int> icon1, icon2;
};

ReferenceEnds reference_connections(std::vector<std::array<double, 6>> seg, int ground_flag) {
    const int n = static_cast<int>(seg.size());
    auto l1 = [](const double* a, const double* b) {
        const long double s = std::fabs(static_cast<long double>(a[0]) - b[0]) +
                              std::fabs(static_cast<long double>(a[1]) - b[1]) +
                              std::fabs(static_cast<long double>(a[2]) - b[2]);
        return static_cast<real>(s);
    };
    ReferenceEnds r{std::vector<int>(static_cast<std::size_t>(n)),
                    std::vector<int>(static_cast<std::size_t>(n))};
    for (int i = 0; i < n; ++i) {
        auto& s = seg[static_cast<std::size_t>(i)];
        const real t = real(0.001) * std::hypot(s[3] - s[0], s[4] - s[1], s[5] - s[2]);
        for (int end = 0; end < 2; ++end) {
            double* p = s.data() + 3 * end;
            int code = 0;
            if (ground_flag > 0 && p[2] <= t) {
                p[2] = 0;
                code = i + 1;
            } else {
                for (int step = 1; step < n && code == 0; ++step) {
                    const int k = (i + step) % n;
                    const auto& o = seg[static_cast<std::size_t>(k)];
                    if (l1(p, o.data()) <= t)
                        code = end == 0 ? -(k + 1) : k + 1;
                    else if (l1(p, o.data() + 3) <= t)
                        code = end == 0 ? k + 1 : -(k + 1);
                }
            }
            (end == 0 ? r.icon1 : r.icon2)[static_cast<std::size_t>(i)] = code;
        }
    }
    return r;
}

// A random structure of 300 one-segment wires between points of a lattice of `side`
// points per axis. Ends on the lattice meet often; some are nudged 0.3 mm aside (still
// joined: every tolerance here is 1 mm or more), some pushed 1 cm aside (beyond every
// tolerance, at most 7 mm at side 5), so no comparison is a near tie.
std::vector<std::array<double, 6>> lattice_structure(std::uint32_t seed, int side, std::string& deck) {
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::vector<std::array<double, 6>> seg;
    while (seg.size() < 300) {
        std::array<double, 6> s{};
        for (double& c : s) c = next(static_cast<std::uint32_t>(side));
        if (s[0] == s[3] && s[1] == s[4] && s[2] == s[5]) continue;
        if (s[2] == 0 && s[5] == 0) continue;  // not along the ground
        for (int e = 0; e < 2; ++e) {
            const std::uint32_t kind = next(10);
            const double shift = kind < 2 ? 0.01 : kind < 5 ? 0.0003 : 0.0;
            s[static_cast<std::size_t>(3 * e + next(2))] += next(2) ? shift : -shift;
        }
        seg.push_back(s);
        char line[200];
        std::snprintf(line, sizeof line, "GW %zu 1 %.17g %.17g %.17g %.17g %.17g %.17g 0.001\n", seg.size(),
                      s[0], s[1], s[2], s[3], s[4], s[5]);
        deck += line;
    }
    return seg;
}

TEST(Connections, MatchTheReferenceRuleOnARandomLatticeStructure) {
    for (const int ground_flag : {0, 1}) {
        std::string deck;
        const auto seg = lattice_structure(12345, 5, deck);
        Connected c(deck + "GE " + std::to_string(ground_flag) + "\n");
        ASSERT_EQ(c.status, StateRun::kReturned) << c.run.listing();
        const ReferenceEnds expected = reference_connections(seg, ground_flag);
        int joined = 0;
        for (int i = 1; i <= 300; ++i) {
            EXPECT_EQ(c.icon1(i), expected.icon1[static_cast<std::size_t>(i - 1)]) << "segment " << i;
            EXPECT_EQ(c.icon2(i), expected.icon2[static_cast<std::size_t>(i - 1)]) << "segment " << i;
            joined += c.icon1(i) != 0;
        }
        EXPECT_GT(joined, 150);  // the structure really is full of junctions
    }
}

// The junction walk written out plainly: from each end follow the connection codes,
// give up on meeting a lower-numbered segment, stop at a free, ground or patch end or
// before an end already listed; move the listed ends to their average point.
struct ReferenceJunctions {
    std::vector<std::array<double, 6>> ends;
    int capacity = 1;
};

ReferenceJunctions reference_junctions(std::vector<std::array<double, 6>> seg, const std::vector<int>& icon1,
                                       const std::vector<int>& icon2) {
    const int n = static_cast<int>(seg.size());
    for (int i = 0; i < n; ++i) {  // ends on the ground were moved there first
        if (icon1[static_cast<std::size_t>(i)] == i + 1) seg[static_cast<std::size_t>(i)][2] = 0;
        if (icon2[static_cast<std::size_t>(i)] == i + 1) seg[static_cast<std::size_t>(i)][5] = 0;
    }
    ReferenceJunctions r;
    auto point = [&](int entry) {
        return seg[static_cast<std::size_t>(std::abs(entry) - 1)].data() + (entry < 0 ? 0 : 3);
    };
    auto code = [&](int entry) {
        return (entry < 0 ? icon1 : icon2)[static_cast<std::size_t>(std::abs(entry) - 1)];
    };
    for (int J = 1; J <= n; ++J) {
        for (const int start : {-J, J}) {
            int ix = code(start);
            if (ix == 0 || ix == J || ix > 100000) continue;
            std::vector<int> list{start};
            int side = start < 0 ? -1 : 1;
            bool abandoned = false;
            for (;;) {
                if (ix > 0) side = -side;
                const int K = std::abs(ix);
                if (K == J) break;
                if (K < J) {
                    abandoned = true;
                    break;
                }
                r.capacity = std::max(r.capacity, static_cast<int>(list.size()) + 2);
                list.push_back(K * side);
                ix = code(K * side);
                if (ix == 0 || ix > 100000 || ix == K) break;
                const int next = std::abs(ix) * (ix > 0 ? -side : side);
                if (std::find(list.begin(), list.end(), next) != list.end()) break;
            }
            if (abandoned) continue;
            real sum[3] = {0, 0, 0};
            for (const int e : list) {
                for (int a = 0; a < 3; ++a) sum[a] += static_cast<real>(point(e)[a]);
            }
            for (const int e : list) {
                for (int a = 0; a < 3; ++a)
                    point(e)[a] = static_cast<double>(sum[a] / real(static_cast<int>(list.size())));
            }
        }
    }
    r.ends = seg;
    return r;
}

TEST(Connections, JunctionsMatchTheReferenceWalkOnCrowdedLattices) {
    // Coarser lattices crowd dozens of ends into each point: long chains of codes, most
    // walks given up on a lower-numbered segment.
    for (const int side : {5, 3, 2}) {
        std::string deck;
        const auto seg = lattice_structure(777u + static_cast<std::uint32_t>(side), side, deck);
        Connected c(deck + "GE 0\n");
        ASSERT_EQ(c.status, StateRun::kReturned) << "side " << side;
        const ReferenceJunctions expected = reference_junctions(seg, c.g().icon1, c.g().icon2);
        EXPECT_EQ(c.run.state.basis.capacity, expected.capacity) << "side " << side;
        for (std::size_t i = 0; i < seg.size(); ++i) {
            const auto& e = expected.ends[i];
            EXPECT_NEAR(static_cast<double>(c.g().x2[i]), e[3], 1e-12)
                << "side " << side << " segment " << i + 1;
            EXPECT_NEAR(static_cast<double>(c.g().y2[i]), e[4], 1e-12)
                << "side " << side << " segment " << i + 1;
            EXPECT_NEAR(static_cast<double>(c.g().z2[i]), e[5], 1e-12)
                << "side " << side << " segment " << i + 1;
            EXPECT_NEAR(static_cast<double>(c.g().x[i]), (e[0] + e[3]) / 2, 1e-12) << "side " << side;
            EXPECT_NEAR(static_cast<double>(c.g().z[i]), (e[2] + e[5]) / 2, 1e-12) << "side " << side;
        }
    }
}

// The outcome of the plain walk from one end (node 2k: end 1 of segment k + 1, 2k + 1:
// its end 2): the step at which it meets a lower-numbered segment, or 0 when it goes on
// to average its junction.
int reference_abandon_step(const std::vector<int>& icon1, const std::vector<int>& icon2, int node) {
    auto code = [&](int entry) {
        return (entry < 0 ? icon1 : icon2)[static_cast<std::size_t>(std::abs(entry) - 1)];
    };
    const int J = node / 2 + 1;
    const int start = node % 2 == 0 ? -J : J;
    int ix = code(start);
    if (ix == 0 || ix == J || ix > 100000) return 0;
    std::vector<int> list{start};
    int side = start < 0 ? -1 : 1;
    for (int t = 1;; ++t) {
        if (ix > 0) side = -side;
        const int K = std::abs(ix);
        if (K == J) return 0;
        if (K < J) return t;
        list.push_back(K * side);
        ix = code(K * side);
        if (ix == 0 || ix > 100000 || ix == K) return 0;
        const int next = std::abs(ix) * (ix > 0 ? -side : side);
        if (std::find(list.begin(), list.end(), next) != list.end()) return 0;
    }
}

TEST(Connections, WalkForecastAgreesWithThePlainWalkFromEveryEnd) {
    for (const int side : {5, 3, 2}) {
        for (const int ground_flag : {0, 1}) {
            std::string deck;
            lattice_structure(4242u + static_cast<std::uint32_t>(side), side, deck);
            // Stop before the junction pass: the end search alone sets the codes.
            Connected c(deck + "GE " + std::to_string(ground_flag) + "\n");
            ASSERT_EQ(c.status, StateRun::kReturned);
            const WalkForecast forecast(c.g());
            int abandoned = 0;
            for (int node = 0; node < 2 * c.g().n; ++node) {
                const int expected = reference_abandon_step(c.g().icon1, c.g().icon2, node);
                EXPECT_EQ(forecast.abandon_step(node), expected) << "side " << side << " node " << node;
                abandoned += expected > 1;
            }
            EXPECT_GT(abandoned, 20) << "side " << side;  // long walks that give up are there
        }
    }
}

}  // namespace
}  // namespace solver_test
