// The maps between the integral, tabulated and component forms of the GN3 quantities,
// the branch rule of sqrth1 and the quasi-static terms: the round trip through the
// tabulated form, the partial modes, in-place use, the r = 0 point and the switch of
// the near-axis form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "gn3_ground.hpp"
#include "qir42/data/gn3_blocks.hpp"

namespace qir42 {
namespace {

using Ten = std::array<complex, 10>;

// Ten distinct integral quantities with no structure the maps could hide behind.
Ten sample_integrals() {
    Ten in{};
    for (int k = 0; k < 10; ++k) in[k] = complex(1.0 + 0.37 * k, -0.5 + 0.11 * k * k);
    return in;
}

class QuasiStatic : public ::testing::Test {
  protected:
    void SetUp() override { testing::gn3_ground(); }
};

TEST(Sqrth1, BranchOnTheNegativeRealAxis) {
    struct row {
        complex z, root;
    };
    const row rows[] = {
        {complex(-4.0, 0.0), complex(0.0, -2.0)}, {complex(-4.0, -0.0), complex(0.0, 2.0)},
        {complex(4.0, 0.0), complex(2.0, 0.0)},   {complex(-4.0, 1e-300), std::sqrt(complex(-4.0, 1e-300))},
        {complex(3.0, -4.0), complex(2.0, -1.0)},
    };
    for (const row& r : rows) {
        const complex got = sqrth1(r.z);
        EXPECT_EQ(got.real(), r.root.real()) << r.z;
        EXPECT_EQ(got.imag(), r.root.imag()) << r.z;
        EXPECT_EQ(std::signbit(got.imag()), std::signbit(r.root.imag())) << r.z;
    }
}

// The tabulated form followed by its inverse rotation gives the component form, for the
// points where the rotation degenerates (on the axis, on the interface) as well.
TEST(Conversions, TabulatedThenComponentsEqualsComponents) {
    const double points[][3] = {{0.3, 0.2, -0.1}, {0.0, 0.4, -0.2}, {1.5, 0.0, 0.0},
                                {2.0, 0.0, -0.7}, {1e-6, 3.0, 0.0}, {0.8, 1.2, 2.5}};
    const Ten in = sample_integrals();
    for (const auto& p : points) {
        std::array<complex, 12> t{};
        sehconvitos(p[0], p[1], p[2], 0, in.data(), t.data());
        std::array<complex, 9> direct{}, via{};
        sehconvitoc(p[0], 0, in.data(), direct.data());
        sehconvstoc(p[0], p[1], p[2], 0, t.data(), via.data());
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(std::abs(via[k] - direct[k]), 0.0, 1e-14) << p[0] << " " << k;

        // The other source orientation: T10..T12 in the magnetic places give I4 for I3
        // and the opposite sign of the last component.
        std::array<complex, 9> s{};
        for (int k = 0; k < 6; ++k) s[k] = t[k];
        s[6] = t[9];
        s[7] = t[10];
        s[8] = t[11];
        sehconvstoc(p[0], p[1], p[2], 2, s.data(), via.data());
        EXPECT_NEAR(std::abs(via[5] - p[0] * in[6]), 0.0, 1e-14);
        EXPECT_NEAR(std::abs(via[6] - (in[3] - in[9])), 0.0, 1e-14);
        EXPECT_NEAR(std::abs(via[7] - (in[3] - in[4] + in[9])), 0.0, 1e-14);
        EXPECT_NEAR(std::abs(via[8] - in[8]), 0.0, 1e-14);
    }
}

// Each mode writes its own elements only; an unknown mode writes nothing; one array may
// be input and output.
TEST(Conversions, ModesAndInPlaceUse) {
    const Ten in = sample_integrals();
    const complex marker(99.0, -99.0);
    for (int mode : {0, 1, 2, 3, -1}) {
        std::array<complex, 12> t;
        t.fill(marker);
        sehconvitos(0.4, 0.3, -0.2, mode, in.data(), t.data());
        std::array<complex, 9> c;
        c.fill(marker);
        sehconvitoc(0.4, mode, in.data(), c.data());
        std::array<complex, 9> s;
        s.fill(marker);
        std::array<complex, 9> s_in{};
        for (int k = 0; k < 9; ++k) s_in[k] = in[k];
        sehconvstoc(0.4, 0.3, -0.2, mode, s_in.data(), s.data());
        const bool e = mode == 0 || mode == 1, m = mode == 0 || mode == 2;
        for (int k = 0; k < 12; ++k) EXPECT_EQ(t[k] == marker, k < 5 ? !e : !m) << mode << " T" << k + 1;
        for (int k = 0; k < 9; ++k) EXPECT_EQ(c[k] == marker, k < 5 ? !e : !m) << mode << " C" << k + 1;
        for (int k = 0; k < 9; ++k) EXPECT_EQ(s[k] == marker, k < 5 ? !e : !m) << mode << " S" << k + 1;
    }
    std::array<complex, 12> separate{};
    sehconvitos(0.4, 0.3, -0.2, 0, in.data(), separate.data());
    std::array<complex, 12> same{};
    for (int k = 0; k < 10; ++k) same[k] = in[k];
    sehconvitos(0.4, 0.3, -0.2, 0, same.data(), same.data());
    EXPECT_EQ(same, separate);

    std::array<complex, 9> stoc_separate{}, stoc_same{};
    for (int k = 0; k < 9; ++k) stoc_same[k] = separate[k];
    sehconvstoc(0.4, 0.3, -0.2, 0, separate.data(), stoc_separate.data());
    sehconvstoc(0.4, 0.3, -0.2, 0, stoc_same.data(), stoc_same.data());
    EXPECT_EQ(stoc_same, stoc_separate);

    std::array<complex, 10> itoc_same = in;
    std::array<complex, 9> itoc_separate{};
    sehconvitoc(0.4, 0, in.data(), itoc_separate.data());
    sehconvitoc(0.4, 0, itoc_same.data(), itoc_same.data());
    for (int k = 0; k < 9; ++k) EXPECT_EQ(itoc_same[k], itoc_separate[k]) << k;
}

// Both points at the same place: no direction and no finite static term; zeros, never
// not-a-numbers that would spread through a table.
TEST_F(QuasiStatic, CoincidentPointsGiveZeros) {
    const Ten in = sample_integrals();
    std::array<complex, 12> t;
    t.fill(complex(5.0, 5.0));
    sehconvitos(0.0, 0.0, 0.0, 0, in.data(), t.data());
    for (const complex& v : t) EXPECT_EQ(v, complex(0.0));
    std::array<complex, 9> c;
    c.fill(complex(5.0, 5.0));
    sehconvstoc(0.0, 0.0, -0.0, 0, in.data(), c.data());
    for (const complex& v : c) EXPECT_EQ(v, complex(0.0));
    Ten q;
    q.fill(complex(5.0, 5.0));
    sehqstati(0.0, 0.0, 0.0, q.data());
    for (const complex& v : q) EXPECT_EQ(v, complex(0.0));
    sehqsrem(0.0, 0.0, 0.0, q.data());
    for (const complex& v : q) EXPECT_EQ(v, complex(0.0));
}

// The near-axis form of I10 takes over at rho = 0.003 h and joins the general form;
// every term stays finite on the axis and on the interface.
TEST_F(QuasiStatic, NearAxisFormJoinsTheGeneralForm) {
    const double h = 0.5;
    const double at = static_cast<double>(0.003f) * h;
    Ten below, above;
    sehqstati(at, 0.3, -0.2, below.data());
    sehqstati(std::nextafter(at, 1.0), 0.3, -0.2, above.data());
    EXPECT_NEAR(std::abs(below[9] - above[9]) / std::abs(below[9]), 0.0, 1e-5);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(std::abs(below[k] - above[k]), 0.0, 1e-9 * std::abs(below[k]) + 1e-12);
    for (const auto& p : {std::array<double, 3>{0.0, 0.3, -0.2}, std::array<double, 3>{0.7, 0.0, 0.0}}) {
        Ten q;
        sehqstati(p[0], p[1], p[2], q.data());
        for (const complex& v : q) EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
    }
}

// The remainder switches its angle term between the exact and the series form at
// rho / r = 0.1; the two agree there to the series' truncation (t^5/16 of tan(theta/2),
// enlarged by the cancellation in I8).
TEST_F(QuasiStatic, RemainderSeriesJoinsTheExactForm) {
    const double h = 0.4;
    const double ratio = static_cast<double>(0.1f);
    const double rho = ratio * h / std::sqrt(1.0 - ratio * ratio);
    Ten a, b;
    sehqsrem(rho * (1.0 - 1e-9), 0.25, -0.15, a.data());
    sehqsrem(rho * (1.0 + 1e-9), 0.25, -0.15, b.data());
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(std::abs(a[k] - b[k]), 0.0, 1e-4 * std::abs(a[k]) + 1e-12) << k;
    for (int k : {1, 2, 3, 4, 9}) EXPECT_EQ(a[k], complex(0.0));
}

}  // namespace
}  // namespace qir42
