// The ten GN3 half-space integrals against the GN2 model of the same ground (a vacuum
// above it), against a brute-force quadrature of two of them along the real axis,
// against the closed forms that nearly alike media must approach, and across every
// switch between the integration methods and of the quasi-static subtraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gn3_ground.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/data/gn3_blocks.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"
#include "qir42/numerics/bessel.hpp"
#include "qir42/numerics/gauss_rules.hpp"

namespace qir42 {
namespace {

using Ten = std::array<complex, 10>;

Ten integrals(double rho, double zz, double zp, int iqax = 0) {
    Ten f{};
    seheval(rho, zz, zp, iqax, f.data());
    return f;
}

double largest(const Ten& f) {
    double m = 0.0;
    for (const complex& v : f) m = std::max(m, std::abs(v));
    return m;
}

// Largest difference of the components, relative to each component's own size with the
// whole vector's largest as a floor (1e-3 of it) so that tiny components don't dominate.
double difference(const Ten& a, const Ten& b) {
    const double floor = 1e-3 * std::max(largest(a), largest(b));
    double d = 0.0;
    for (int k = 0; k < 10; ++k) d = std::max(d, std::abs(a[k] - b[k]) / std::max(std::abs(a[k]), floor));
    return d;
}

class Gn3Evaluation : public ::testing::Test {
  protected:
    void SetUp() override { testing::gn3_ground(); }
};

// GN2 integrates the same ground under a vacuum with its own contours and conjugated
// wave numbers; its five components times 1/R are the GN3 electric components scaled by
// -j k1 eta/(4 pi), its eta being 2 x 188.37 where the GN3 upper medium has 376.73.
TEST_F(Gn3Evaluation, AgreesWithTheGn2GroundModel) {
    struct point {
        double rho, zz, zp;
        const char* method;
    };
    const point points[] = {
        {0.3, 0.2, -0.1, "Bessel contour"},
        {0.5, 1.0, -0.3, "Bessel contour"},
        {0.05, 0.01, -0.005, "Hankel contour"},
        {2.0, 0.3, -0.1, "Hankel contour"},
        {10.0, 0.1, -0.05, "branch cuts"},
        {0.012, 0.001, -0.002, "real axis"},
        {0.03, 0.02, -0.015, "quasi-static subtracted"},
    };
    const complex j(0.0, 1.0);
    for (const point& p : points) {
        const Ten f = integrals(p.rho, p.zz, p.zp);
        std::array<complex, 9> c{};
        sehconvitoc(p.rho, 1, f.data(), c.data());
        evlcom.ek1 = std::conj(gndceh.k2);
        evlcom.ek2 = std::conj(gndceh.k1);
        evlcom.eeta = complex(0.0, static_cast<double>(188.37f));
        evlub_reset();
        const GroundField g = evlub(p.rho, p.zz, p.zp, 0);
        const double r = std::hypot(p.rho, p.zz - p.zp);
        const complex scale = -j * gndceh.k1 * (2.0 * static_cast<double>(188.37f)) / (4.0 * constn.pi);
        double size = 0.0;
        for (int k = 0; k < 5; ++k) size = std::max(size, std::abs(g[k] / r));
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(std::abs(scale * c[k] - g[k] / r), 0.0, 2e-4 * size)
                << p.method << " component " << k + 1;
    }
}

// Two components written out independently and integrated along the real axis, the
// square-root branch point at k1 removed by lambda = k1 -+ u^2: the radial field of a
// vertical source (I2 with J0) and the I7 term with J1/rho.
TEST_F(Gn3Evaluation, AgreesWithABruteForceQuadrature) {
    const gausscoef_block& gc = gausscoef();
    const complex k1 = gndceh.k1, k2 = gndceh.k2;
    struct point {
        double rho, zz, zp;
    };
    for (const point p : {point{0.4, 0.3, -0.2}, point{1.0, 0.5, -0.1}, point{0.2, 0.6, -0.4}}) {
        auto integrand = [&](double lambda, complex& i2, complex& i7) {
            const complex l(lambda, 0.0);
            const complex g1 = std::sqrt(l * l - k1 * k1), g2 = std::sqrt(l * l - k2 * k2);
            const complex w = std::exp(-(p.zz * g1 - p.zp * g2));
            i2 = w * l / (g1 + g2) * 2.0 * bessj0(lambda * p.rho);
            i7 = -w * l * l / (k1 * k1 * g2 + k2 * k2 * g1) * 2.0 * bessj1(lambda * p.rho) / p.rho;
        };
        complex s2 = 0.0, s7 = 0.0;
        auto add = [&](double a, double b, auto&& lambda_of, auto&& jacobian) {
            const int n = 16, pieces = 400;
            for (int m = 0; m < pieces; ++m) {
                const double lo = a + (b - a) * m / pieces, hi = a + (b - a) * (m + 1) / pieces;
                for (int i = 1; i <= n; ++i) {
                    const double u = lo + gc.x(i, n) * (hi - lo);
                    complex i2, i7;
                    integrand(lambda_of(u), i2, i7);
                    const double w = gc.w(i, n) * (hi - lo) * jacobian(u);
                    s2 += w * i2;
                    s7 += w * i7;
                }
            }
        };
        const double root = std::sqrt(k1.real());
        const double top = 60.0 / (p.zz - p.zp) + k2.real();
        add(
            0.0, root, [&](double u) { return k1.real() - u * u; }, [](double u) { return 2.0 * u; });
        add(
            0.0, std::sqrt(top - k1.real()), [&](double u) { return k1.real() + u * u; },
            [](double u) { return 2.0 * u; });
        const Ten f = integrals(p.rho, p.zz, p.zp);
        EXPECT_NEAR(std::abs(f[1] - s2) / std::abs(s2), 0.0, 1e-4) << p.rho;
        EXPECT_NEAR(std::abs(f[6] - s7) / std::abs(s7), 0.0, 1e-4) << p.rho;
    }
}

// With iqax 1 the quasi-static part is removed whichever method integrates; adding the
// closed-form terms back gives the full integrals.
TEST_F(Gn3Evaluation, QuasiStaticPartRemovedAndAddedBack) {
    const double points[][3] = {{0.3, 0.2, -0.1}, {0.012, 0.001, -0.002}, {0.1, 0.05, -0.1},
                                {2.0, 0.3, -0.1}, {0.03, 0.02, -0.015},   {0.5, 0.0, -0.3}};
    for (const auto& p : points) {
        const Ten full = integrals(p[0], p[1], p[2], 0);
        Ten rest = integrals(p[0], p[1], p[2], 1);
        Ten q{};
        sehqstati(p[0], p[1], p[2], q.data());
        for (int k = 0; k < 10; ++k) rest[k] += q[k];
        EXPECT_LT(difference(full, rest), 2e-4) << p[0] << " " << p[1] << " " << p[2];
    }
}

// A ground barely different from the upper medium reflects almost nothing: the
// integrals approach their closed forms (Sommerfeld's identity for I2).
TEST(Gn3EvaluationMedia, NearlyAlikeMediaGiveTheClosedForms) {
    testing::gn3_media(complex(1.0 + 1e-4, -1e-5));
    setgndeh();
    for (const auto& p : {std::array<double, 3>{0.4, 0.3, -0.2}, std::array<double, 3>{2.0, 0.2, -0.1}}) {
        const Ten f = integrals(p[0], p[1], p[2]);
        Ten q{};
        sehqstati(p[0], p[1], p[2], q.data());
        for (int k : {0, 1, 2, 3, 5, 6, 7, 8})
            EXPECT_NEAR(std::abs(f[k] - q[k]), 0.0, 1e-3 * std::abs(q[k]) + 1e-4 * largest(q)) << k + 1;
    }
}

// Exchanging the two media together with the two heights leaves the integrands
// unchanged up to the exchange of the roots g1 and g2, which maps the ten quantities onto
// each other (3 and 4, 6 and 8 with a sign; 5 and 10 change sign with k1^2 - k2^2). The
// exchanged problem has a lossy upper medium over a lossless one, so far out it runs
// its branch cuts in the other roles.
TEST(Gn3EvaluationMedia, ExchangingTheMediaAndTheHeights) {
    const complex vacuum(1.0, 0.0), lossy(4.0, -1.0);
    const double points[][3] = {
        {0.3, 0.2, 0.1}, {2.0, 0.3, 0.1}, {10.0, 0.1, 0.05}, {0.012, 0.001, 0.002}, {0.5, 1.0, 0.3}};
    const int partner[10] = {0, 1, 3, 2, 4, 7, 6, 5, 8, 9};
    const double sign[10] = {1, 1, -1, -1, -1, -1, 1, -1, 1, -1};
    for (const auto& p : points) {
        testing::gn3_media(lossy, vacuum);
        setgndeh();
        const Ten f = integrals(p[0], p[1], -p[2]);
        testing::gn3_media(vacuum, lossy);
        setgndeh();
        const Ten g = integrals(p[0], p[2], -p[1]);
        Ten mapped{};
        for (int k = 0; k < 10; ++k) mapped[k] = sign[k] * f[partner[k]];
        EXPECT_LT(difference(mapped, g), 1e-5) << p[0] << " " << p[1] << " " << p[2];
    }
}

// Every switch between the methods joins them: the values on both sides of each
// boundary agree to the integration accuracy.
TEST_F(Gn3Evaluation, ContinuousAcrossMethodSwitches) {
    const double kl = evlceh.k_low.real(), kh = evlceh.k_high.real(), ikh = evlceh.k_high.imag();
    struct sw {
        const char* what;
        double rho, zz, zp;  // a point on the boundary
        int axis;            // 0 rho, 1 zz, 2 zp: the coordinate moved across it
        int iqax;
    };
    const double r_qs = 1.0 / std::abs(gndceh.k2);
    const sw switches[] = {
        {"Bessel / Hankel at h = rho / 2", 1.0, 0.3, -0.2, 1, 0},
        {"Hankel / branch cuts at rho Re kH = 30", 30.0 / kh, 0.1, -0.05, 0, 0},
        {"real axis / Hankel at rho Re kL = 0.1", static_cast<double>(0.1f) / kl, 0.001, -0.002, 0, 0},
        {"real axis / Hankel at zz Re kL = 0.01", 0.015, static_cast<double>(0.01f) / kl, -0.002, 1, 0},
        {"real axis / Bessel at h = 2 rho (remainder)", 0.1, 0.12, -0.08, 1, 1},
        {"real axis / Hankel at zp Im kH = 2.3 (remainder)", 0.5, 0.0, static_cast<double>(2.3f) / ikh, 2, 1},
        {"quasi-static subtraction at r |k2| = 1", 0.03, std::sqrt(r_qs * r_qs - 0.03 * 0.03) - 0.01, -0.01,
         1, 0},
    };
    for (const sw& s : switches) {
        double lo[3] = {s.rho, s.zz, s.zp}, hi[3] = {s.rho, s.zz, s.zp};
        const double x = lo[s.axis];
        lo[s.axis] = x - 1e-7 * std::abs(x);
        hi[s.axis] = x + 1e-7 * std::abs(x);
        const Ten a = integrals(lo[0], lo[1], lo[2], s.iqax);
        const Ten b = integrals(hi[0], hi[1], hi[2], s.iqax);
        EXPECT_LT(difference(a, b), 2e-4) << s.what;
    }
}

// Beyond the tables the closed asymptotic forms stand in for the integrals: they agree
// with them far out, and better the farther out.
TEST_F(Gn3Evaluation, AsymptoticFormsAgreeFarOut) {
    struct point {
        double rho, zz, zp;
    };
    double previous = 1.0;
    for (const point p : {point{5.0, 0.3, -0.1}, point{10.0, 0.3, -0.1}, point{20.0, 0.3, -0.1}}) {
        Ten g{};
        gasyeh(p.rho, p.zz, p.zp, 1, g.data());
        const double d = difference(integrals(p.rho, p.zz, p.zp), g);
        EXPECT_LT(d, 0.05) << p.rho;
        EXPECT_LT(d, previous) << p.rho;
        previous = d;
    }
    for (const point p : {point{10.0, 1.0, -0.02}, point{3.0, 2.0, -0.8}, point{20.0, 0.1, -0.3}}) {
        Ten g{};
        gasyeh(p.rho, p.zz, p.zp, 1, g.data());
        EXPECT_LT(difference(integrals(p.rho, p.zz, p.zp), g), 0.02) << p.rho << " " << p.zz;
    }
}

}  // namespace
}  // namespace qir42
