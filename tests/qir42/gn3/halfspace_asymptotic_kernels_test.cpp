// The asymptotic half-space forms: the complementary error function they rest on, the
// zeros of the small-distance form, the exponential factor left out on request, and a
// point deep in a lossy ground inside the critical angle, where the saddle-point form
// must keep the ground's attenuation, and steeply below the source, where the form
// about the vertical must answer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gn3_ground.hpp"
#include "qir42/data/gn3_blocks.hpp"

namespace qir42 {
namespace {

using Ten = std::array<complex, 10>;

TEST(Erfcf, AgreesWithTheRealFunctionAndJoinsItsTwoForms) {
    EXPECT_EQ(erfcf(complex(0.0, 0.0)), complex(1.0, 0.0));
    for (double x : {-3.0, -1.9, -0.5, 0.3, 1.0, 1.99, 2.01, 3.5, 4.9, 6.0}) {
        const complex v = erfcf(complex(x, 0.0));
        EXPECT_NEAR(v.real(), std::erfc(x), 2e-7 * std::max(1.0, std::erfc(x)) + 1e-9 * std::exp(-x * x))
            << x;
        EXPECT_NEAR(v.imag(), 0.0, 1e-12) << x;
    }
    // erfc(conj z) = conj erfc(z), and the series and the continued fraction meet at
    // |Re z| = 2 and at |z| = 5.
    for (const complex z :
         {complex(2.0, 0.7), complex(-2.0, 1.3), complex(1.2, 4.848), complex(0.5, -4.975)}) {
        const complex e(1e-9 * z.real(), 1e-9 * z.imag());
        const complex a = erfcf(z - e), b = erfcf(z + e);
        EXPECT_NEAR(std::abs(a - b) / std::abs(a), 0.0, 1e-6) << z;
        EXPECT_NEAR(std::abs(erfcf(std::conj(z)) - std::conj(erfcf(z))), 0.0, 1e-9 * std::abs(erfcf(z))) << z;
    }
}

class Gn3Asymptotic : public ::testing::Test {
  protected:
    void SetUp() override { testing::gn3_ground(); }
};

// Both points on the interface near the source: nothing for the small-distance form to
// expand about, ten zeros.
TEST_F(Gn3Asymptotic, BothPointsOnTheInterfaceNearTheSource) {
    Ten f;
    f.fill(complex(7.0, 7.0));
    gasyeh(0.1, 0.0, 0.0, 1, f.data());
    for (const complex& v : f) EXPECT_EQ(v, complex(0.0));
}

// Without the exponential factor the saddle-point form inside the critical angle differs
// from the full one by one common factor, the ray's attenuation and phase; beyond it
// (with its own pole factor) the leading component is still attenuated. (Steeply below
// the source the form about the vertical answers, and it always keeps its phase.)
TEST_F(Gn3Asymptotic, ExponentialFactorLeftOutOnRequest) {
    struct point {
        double rho, zz, zp;
        bool inside;
    };
    for (const point p : {point{1.0, 0.1, -4.0, true}, point{8.0, 0.5, -0.3, false}}) {
        Ten with{}, without{};
        gasyeh(p.rho, p.zz, p.zp, 1, with.data());
        gasyeh(p.rho, p.zz, p.zp, 0, without.data());
        const complex factor = with[0] / without[0];
        EXPECT_LT(std::abs(factor), 1.0) << p.rho;
        for (int k = 1; k < 10 && p.inside; ++k)
            EXPECT_NEAR(std::abs(with[k] / without[k] - factor), 0.0, 1e-10 * std::abs(factor)) << k + 1;
    }
}

// Deep in a lossy ground, inside the critical angle: the saddle-point form must carry
// the ground's loss. It stays within the size of the integrals (an asymptotic form one
// wavelength out is rough, not wrong by orders of magnitude).
TEST_F(Gn3Asymptotic, DeepInsideTheCriticalAngleKeepsTheGroundLoss) {
    struct point {
        double rho, zz, zp;
    };
    for (const point p : {point{1.0, 0.2, -4.0}, point{0.5, 1.0, -2.0}}) {
        const double k1 = gndceh.k1.real(), k2 = gndceh.k2.real();
        ASSERT_LE(p.rho, std::abs(p.zp) * k1 / std::sqrt(k2 * k2 - k1 * k1));
        Ten g{}, f{};
        gasyeh(p.rho, p.zz, p.zp, 1, g.data());
        seheval(p.rho, p.zz, p.zp, 0, f.data());
        for (int k : {0, 1, 3, 4}) EXPECT_LT(std::abs(g[k] - f[k]), std::abs(f[k])) << p.zp << " " << k + 1;
    }
}

// Steeply below the source (inside the critical angle, small horizontal distance) the
// first-order saddle-point form loses the components that carry the square of the
// saddle point (1 and 5): its error there tends to 100% at any depth. The form about
// the vertical takes over and gains accuracy with depth at a fixed horizontal distance.
TEST_F(Gn3Asymptotic, SteeplyBelowTheSourceAgreesBetterWithDepth) {
    testing::gn3_ground(13.0, 0.005, 299.8);
    struct point {
        double rho, zz;
        double bound[3];  // largest component error at depths 2.21, 4 and 8
    };
    const point cases[] = {
        {0.15, 0.0, {0.35, 0.13, 0.04}}, {0.26, 0.0, {0.25, 0.1, 0.03}},  {0.39, 0.0, {0.37, 0.12, 0.03}},
        {0.26, 0.3, {0.09, 0.04, 0.02}}, {0.39, 1.0, {0.05, 0.02, 0.01}},
    };
    const double depths[3] = {2.21, 4.0, 8.0};
    for (const point& p : cases) {
        double previous = 2.0;
        for (int d = 0; d < 3; ++d) {
            Ten g{}, f{};
            gasyeh(p.rho, p.zz, -depths[d], 1, g.data());
            seheval(p.rho, p.zz, -depths[d], 0, f.data());
            double worst = 0.0;
            for (int k = 0; k < 10; ++k) worst = std::max(worst, std::abs(g[k] - f[k]) / std::abs(f[k]));
            EXPECT_LT(worst, p.bound[d]) << "rho " << p.rho << " zz " << p.zz << " depth " << depths[d];
            EXPECT_LT(worst, previous) << "rho " << p.rho << " zz " << p.zz << " depth " << depths[d];
            previous = worst;
        }
    }
}

// Along one steep ray the first-order form converges, but only like 1/distance in the
// components that carry the square of the saddle point: an approximation error, not a
// fault. Doubling every distance halves it.
TEST_F(Gn3Asymptotic, FirstOrderFormConvergesAlongASteepRay) {
    testing::gn3_ground(13.0, 0.005, 299.8);
    double previous = 0.0;
    for (const double scale : {8.0, 16.0, 32.0}) {
        const double rho = 0.2625 * scale, zp = -2.21 * scale;
        Ten g{}, f{};
        gasyeh(rho, 0.0, zp, 1, g.data());
        seheval(rho, 0.0, zp, 0, f.data());
        const double e1 = std::abs(g[0] - f[0]) / std::abs(f[0]);
        const double e5 = std::abs(g[4] - f[4]) / std::abs(f[4]);
        EXPECT_NEAR(e1 * scale, 3.6, 0.4) << scale;
        EXPECT_NEAR(e5 * scale, 3.8, 0.4) << scale;
        for (int k : {1, 3, 8}) EXPECT_LT(std::abs(g[k] - f[k]) / std::abs(f[k]), 0.15 / scale) << k + 1;
        if (previous > 0.0) {
            EXPECT_NEAR(e1 / previous, 0.5, 0.06) << scale;
        }
        previous = e1;
    }
}

}  // namespace
}  // namespace qir42
