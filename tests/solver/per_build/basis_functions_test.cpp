// Basis functions: the closed forms of an isolated segment, current continuity across
// junctions and zero current at free ends, agreement of TRIO with TBF, the ground end that
// carries current into the ground, and the connection error.
#include "solver/basis_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "solver/math.hpp"
#include "structure_fixture.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using testing::Structure;

// Current of entry e of the basis set at local position s (from the centre of its segment).
real entry_current(const BasisSet& set, int e, real s) {
    return set.const_coef[e] + set.sin_coef[e] * dsin(kTwoPi * s) + set.cos_coef[e] * dcos(kTwoPi * s);
}
real entry_slope(const BasisSet& set, int e, real s) {
    return kTwoPi * (set.sin_coef[e] * dcos(kTwoPi * s) - set.cos_coef[e] * dsin(kTwoPi * s));
}

// Sum over the entries of TBF that lie on segment seg.
real current_on(const BasisSet& set, int seg, real s) {
    real sum = 0;
    for (int e = 0; e < set.count; ++e)
        if (set.segment[e] == seg) sum += entry_current(set, e, s);
    return sum;
}
real slope_on(const BasisSet& set, int seg, real s) {
    real sum = 0;
    for (int e = 0; e < set.count; ++e)
        if (set.segment[e] == seg) sum += entry_slope(set, e, s);
    return sum;
}

TEST(BasisFunctions, IsolatedSegmentClosedForms) {
    Structure st("GW 1 1 0 0 0 0 0 0.1 0.001\nGE 0\n");
    RunState& s = *st.state;
    const real d = kPi * 0.1, q = kPi * 0.001;
    const real xi = q * (1 - 0.5 * q * q) / (1 - q * q);
    TRIO(s, 1);
    ASSERT_EQ(s.basis.count, 1);
    EXPECT_EQ(s.basis.segment[0], 1);
    EXPECT_EQ(s.basis.const_coef[0], -1);
    EXPECT_EQ(s.basis.sin_coef[0], 0);
    EXPECT_NEAR(s.basis.cos_coef[0], 1 / (std::cos(d) - xi * std::sin(d)), 1e-12);
    EXPECT_GT(s.basis.capacity, s.basis.count);
    TBF(s, 1, 0);
    ASSERT_EQ(s.basis.count, 1);
    EXPECT_NEAR(s.basis.cos_coef[0], 1 / std::cos(d), 1e-12);
    // Without the end cap the current vanishes at both free ends.
    EXPECT_NEAR(current_on(s.basis, 1, 0.05), 0, 1e-12);
    EXPECT_NEAR(current_on(s.basis, 1, -0.05), 0, 1e-12);
}

// A bent wire of three segments of unequal length and radius, and a three-wire junction.
struct JunctionCase {
    const char* name;
    const char* cards;
};

class BasisAcrossJunctions : public ::testing::TestWithParam<JunctionCase> {};

TEST_P(BasisAcrossJunctions, CurrentContinuousAndZeroAtFarEnds) {
    Structure st(GetParam().cards);
    RunState& s = *st.state;
    const GeometryStore& g = s.geometry;
    for (int i = 1; i <= g.n; ++i) {
        TBF(s, i, 0);
        const BasisSet set = s.basis;
        // Sum of currents flowing into every junction that touches the basis function is
        // zero, and the current is zero at the far end of every member.
        for (int end = 1; end <= 2; ++end) {
            const int code = end == 1 ? g.icon1[i - 1] : g.icon2[i - 1];
            const real half = g.si[i - 1] / 2;
            const real own = current_on(set, i, end == 1 ? -half : half);
            if (code == 0) {
                EXPECT_NEAR(own, 0, 1e-9) << "free end " << end << " of " << i;
                continue;
            }
            // Current leaving i through this end, and entering each member from it.
            real outflow = end == 1 ? -own : own;
            std::map<int, int> seen;
            for (int e = 0; e < set.count; ++e) {
                const int k = set.segment[e];
                if (k == i || seen[k]++) continue;
                const real hk = g.si[k - 1] / 2;
                // Which end of k lies at this end of i: the end whose centre-to-end point is
                // closest to i's end point.
                const real ex =
                    end == 1 ? g.x[i - 1] - half * g.cab[i - 1] : g.x[i - 1] + half * g.cab[i - 1];
                const real ey =
                    end == 1 ? g.y[i - 1] - half * g.sab[i - 1] : g.y[i - 1] + half * g.sab[i - 1];
                const real ez =
                    end == 1 ? g.z[i - 1] - half * g.salp[i - 1] : g.z[i - 1] + half * g.salp[i - 1];
                const real d1 =
                    std::hypot(g.x[k - 1] - hk * g.cab[k - 1] - ex, g.y[k - 1] - hk * g.sab[k - 1] - ey,
                               g.z[k - 1] - hk * g.salp[k - 1] - ez);
                const real d2 =
                    std::hypot(g.x[k - 1] + hk * g.cab[k - 1] - ex, g.y[k - 1] + hk * g.sab[k - 1] - ey,
                               g.z[k - 1] + hk * g.salp[k - 1] - ez);
                if (std::min(d1, d2) > 1e-6) continue;  // member of i's other junction
                const bool near_end1 = d1 < d2;
                const real at_junction = current_on(set, k, near_end1 ? -hk : hk);
                const real far = current_on(set, k, near_end1 ? hk : -hk);
                EXPECT_NEAR(far, 0, 1e-9) << GetParam().name << " basis " << i << " member " << k;
                outflow -= near_end1 ? at_junction : -at_junction;
            }
            EXPECT_NEAR(outflow, 0, 1e-9) << GetParam().name << " basis " << i << " end " << end;
        }
    }
}

TEST_P(BasisAcrossJunctions, TrioListsTheCoefficientsOfEveryOverlappingBasisFunction) {
    Structure st(GetParam().cards);
    RunState& s = *st.state;
    const int n = s.geometry.n;
    // coefficient of basis function k on segment j, from TBF(k).
    std::map<std::pair<int, int>, std::array<real, 3>> from_tbf;
    for (int k = 1; k <= n; ++k) {
        TBF(s, k, 1);
        for (int e = 0; e < s.basis.count; ++e) {
            auto& c = from_tbf[{k, s.basis.segment[e]}];
            c[0] += s.basis.const_coef[e];
            c[1] += s.basis.sin_coef[e];
            c[2] += s.basis.cos_coef[e];
        }
    }
    for (int j = 1; j <= n; ++j) {
        TRIO(s, j);
        EXPECT_EQ(s.basis.segment[s.basis.count - 1], j);
        EXPECT_EQ(s.basis.const_coef[s.basis.count - 1], -1);
        int overlapping = 0;
        for (const auto& [key, c] : from_tbf) overlapping += key.second == j;
        EXPECT_EQ(s.basis.count, overlapping) << "segment " << j;
        for (int e = 0; e < s.basis.count; ++e) {
            const auto& c = from_tbf[{s.basis.segment[e], j}];
            EXPECT_NEAR(s.basis.const_coef[e], c[0], 1e-12);
            EXPECT_NEAR(s.basis.sin_coef[e], c[1], 1e-12);
            EXPECT_NEAR(s.basis.cos_coef[e], c[2], 1e-12);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Structures, BasisAcrossJunctions,
    ::testing::Values(
        JunctionCase{"straight", "GW 1 5 0 0 0 0 0 0.5 0.002\nGE 0\n"},
        JunctionCase{"bent", "GW 1 2 0 0 0 0 0 0.1 0.001\nGW 2 1 0 0 0.1 0.07 0 0.15 0.003\nGE 0\n"},
        JunctionCase{"reversed", "GW 1 2 0 0 0 0 0 0.1 0.001\nGW 2 2 0.1 0 0.2 0 0 0.1 0.002\nGE 0\n"},
        JunctionCase{"three_wires",
                     "GW 1 2 0 0 0 0 0 0.2 0.001\nGW 2 2 0 0 0.2 0.1 0 0.3 0.002\n"
                     "GW 3 3 0 0 0.2 -0.1 0.05 0.35 0.0015\nGE 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BasisFunctions, EndOnGroundCarriesCurrentIntoTheGround) {
    // A vertical wire standing on the ground plane: the base end connects to the image, so
    // the base segment's basis function does not vanish there; by image symmetry its slope
    // (the charge) does.
    Structure st("GW 1 4 0 0 0 0 0 0.25 0.001\nGE 1\n");
    RunState& s = *st.state;
    ASSERT_EQ(s.geometry.icon1[0], 1);
    TBF(s, 1, 0);
    const real half = s.geometry.si[0] / 2;
    EXPECT_GT(std::fabs(current_on(s.basis, 1, -half)), 0.5 * std::fabs(current_on(s.basis, 1, 0)));
    EXPECT_NEAR(slope_on(s.basis, 1, -half), 0, 1e-9);
    TRIO(s, 1);
    EXPECT_EQ(s.basis.segment[s.basis.count - 1], 1);
    EXPECT_EQ(s.basis.count, 2);  // segment 2's basis function and its own
}

TEST(BasisFunctions, OpenJunctionIsAConnectionError) {
    Structure st("GW 1 3 0 0 0 0 0 0.3 0.001\nGE 0\n");
    RunState& s = *st.state;
    s.geometry.icon2[1] = 0;  // segment 3 still names segment 2, which no longer names it back
    struct Case {
        void (*call)(RunState&);
        const char* message;
    };
    const Case cases[] = {
        {[](RunState& r) { TBF(r, 3, 0); }, "\n  TBF - SEGMENT CONNECTION ERROR FOR SEGMENT     3"},
        {[](RunState& r) { TRIO(r, 3); }, "\n  TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT     3"},
        {[](RunState& r) {
             real a, b, c;
             SBF(r, 3, 3, a, b, c);
         },
         "\n  SBF - SEGMENT CONNECTION ERROR FOR SEGMENT 3"},
    };
    for (const Case& c : cases) {
        st.open_listing();
        EXPECT_EQ(testing::stop_status([&] { c.call(s); }), -1);
        EXPECT_EQ(st.text(), c.message);
    }
}

}  // namespace
}  // namespace qir2c::QIR2C_BUILD
