// Contour Romberg, Gauss rules, Aitken extrapolation and Bessel functions of the
// ground-table toolbox, against exact values and brute force.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "qir42/numerics/bessel.hpp"
#include "qir42/numerics/contour_quadrature.hpp"
#include "qir42/numerics/gauss_rules.hpp"

namespace qir42 {
namespace {

TEST(Gn2Gauss, RulesAreExactOnPolynomialsOfDegreeTwoNMinusOne) {
    for (int nord = 1; nord <= 16; ++nord) {
        for (int degree = 0; degree <= 2 * nord - 1; ++degree) {
            complex sum[1];
            gaussint(
                -0.5, 1.5, nord, 1, [&](double t, complex* v) { v[0] = std::pow(t, degree); }, sum);
            const double exact = (std::pow(1.5, degree + 1) - std::pow(-0.5, degree + 1)) / (degree + 1);
            EXPECT_NEAR(sum[0].real(), exact, 1e-13 * std::max(1.0, std::abs(exact)))
                << "order " << nord << " degree " << degree;
        }
    }
}

TEST(Gn2Gauss, TableHoldsAscendingSymmetricNodesAndUnitWeights) {
    const gausscoef_block& g = gausscoef();
    EXPECT_DOUBLE_EQ(g.x(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(g.w(1, 1), 1.0);
    EXPECT_NEAR(g.x(1, 2), 0.2113248654051871, 1e-15);
    EXPECT_NEAR(g.x(2, 2), 0.7886751345948128, 1e-15);
    for (int n = 1; n <= 16; ++n) {
        double w = 0;
        for (int i = 1; i <= n; ++i) {
            w += g.w(i, n);
            EXPECT_NEAR(g.x(i, n) + g.x(n + 1 - i, n), 1.0, 1e-15);
            if (i > 1) {
                EXPECT_GT(g.x(i, n), g.x(i - 1, n));
            }
        }
        EXPECT_NEAR(w, 1.0, 1e-14);
        for (int i = n + 1; i <= 16; ++i) EXPECT_EQ(g.x(i, n), 0.0);
    }
}

TEST(Gn2Gauss, SubintervalWalkAgreesWithOneIntegrationAcrossThePoint) {
    auto f = [](double t, complex* v) { v[0] = 1.0 / (0.01 + (t - 0.3) * (t - 0.3)); };
    const double exact = (std::atan((1.0 - 0.3) / 0.1) - std::atan((-1.0 - 0.3) / 0.1)) / 0.1;
    struct Case {
        double a, b;
    };
    for (const Case c : {Case{-1.0, 1.0}}) {
        complex sum[1];
        gaussintsub(c.a, c.b, 0.1, 0.3, 1, f, sum);
        EXPECT_NEAR(sum[0].real(), exact, 1e-8 * exact);
    }
    // zp below and above the interval: walks from the near end.
    complex below[1], above[1];
    gaussintsub(0.3, 1.0, 0.1, 0.3, 1, f, below);
    EXPECT_NEAR(below[0].real(), std::atan(7.0) / 0.1, 1e-8 * 10);
    gaussintsub(-1.0, 0.3, 0.1, 0.3, 1, f, above);
    EXPECT_NEAR(above[0].real(), std::atan(13.0) / 0.1, 1e-8 * 10);
}

TEST(Gn2Aitken, GeometricSeriesLimitFromThreeTerms) {
    const complex q(0.5, 0.3);
    complex s[7];
    complex sum = 0.0, term = 1.0;
    for (int i = 0; i < 7; ++i) {
        sum += term;
        term *= q;
        s[i] = sum;
    }
    const complex limit = 1.0 / (1.0 - q);
    for (int ns : {3, 4, 5, 7}) EXPECT_LT(std::abs(itaitken(s, ns) - limit), 1e-13) << ns;
    EXPECT_EQ(itaitken(s, 1), s[0]);
    EXPECT_EQ(itaitken(s, 2), s[1]);
    // A vanishing second difference leaves the term as it is.
    const complex linear[3] = {1.0, 2.0, 3.0};
    EXPECT_EQ(itaitken(linear, 3), complex(1.0));
}

TEST(Gn2Bessel, ComplexArgumentAgainstRealFunctionsAndSeries) {
    complex j0, j1;
    bessel(0.0, j0, j1);
    EXPECT_EQ(j0, complex(1.0));
    EXPECT_EQ(j1, complex(0.0));
    // Table of real arguments across the series, the blend (|z| = 8 .. 8.1) and the
    // asymptotic range, against an independent 2000-point midpoint integral of
    // J_n(x) = (1/pi) int_0^pi cos(n t - x sin t) dt.
    auto integral = [](int n, complex z) {
        const int steps = 4000;
        complex s = 0.0;
        const double pi = std::acos(-1.0);
        for (int i = 0; i < steps; ++i) {
            const double t = (i + 0.5) * pi / steps;
            s += std::cos(static_cast<double>(n) * t - z * std::sin(t));
        }
        return s / static_cast<double>(steps);
    };
    for (complex z :
         {complex(0.5, 0.0), complex(3.0, 1.0), complex(8.0, 0.0), complex(0.0, 8.0), complex(5.7, 5.7),
          complex(8.05, 0.0), complex(8.1, 0.0), complex(12.0, -2.0), complex(25.0, 0.5)}) {
        bessel(z, j0, j1);
        const double scale = std::exp(std::abs(z.imag()));
        EXPECT_LT(std::abs(j0 - integral(0, z)), 2e-6 * scale) << z;
        EXPECT_LT(std::abs(j1 - integral(1, z)), 2e-6 * scale) << z;
    }
    for (double x : {0.3, 2.9, 3.0, 3.1, 7.0, 20.0, -4.5}) {
        bessel(x, j0, j1);
        EXPECT_NEAR(bessj0(x), j0.real(), 1e-7) << x;
        EXPECT_NEAR(bessj1(x), j1.real(), 1e-7) << x;
    }
}

TEST(Gn2Bessel, ZerosAndHalfPeriodPoints) {
    EXPECT_NEAR(bj1zeros(1), 3.831706, 1e-6);
    EXPECT_NEAR(bj1extrema(1), 1.915853, 1e-6);
    EXPECT_NEAR(bj1zeros(120), 377.7755, 1e-3);
    // Past the table, McMahon's form: still a zero of J1, to its first-order accuracy.
    for (int n : {121, 150}) EXPECT_LT(std::abs(bessj1(bj1zeros(n))), 1e-6) << n;
    EXPECT_NEAR(bj1extrema(121), (bj1zeros(120) + bj1zeros(121)) / 2, 1e-12);
    for (int n = 1; n <= 120; ++n) EXPECT_LT(std::abs(bessj1(bj1zeros(n))), 1e-5) << n;
}

TEST(Gn2Rom1, ConstantIntegrandIsExactAndCoversThePiece) {
    cntour.cstart = complex(1.0, -1.0);
    cntour.cend = complex(4.0, 3.0);
    cntour.cdist = 2.0;
    complex sum[2] = {complex(1.0, 0.0), 0.0};
    double h = 0.1;
    int idone = -1;
    int calls = 0;
    rom1(
        2,
        [&](double, complex* v) {
            ++calls;
            v[0] = complex(2.0, -3.0);
            v[1] = 7.0;
        },
        sum, h, 0, idone, 1e-6, 1e-4);
    EXPECT_NEAR(std::abs(sum[0] - complex(3.0, -3.0)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(sum[1] - 7.0), 0.0, 1e-12);
    EXPECT_EQ(idone, 0);
    EXPECT_NEAR(cntour.cdist, 7.0, 1e-12);
    // Doubling after every step: 0.1, 0.2, 0.4, then the clipped rest; 2 values each + 1.
    EXPECT_EQ(calls, 1 + 2 * 4);
    EXPECT_NEAR(h, 0.8, 1e-15);
}

TEST(Gn2Rom1, OscillatingContourIntegralAndEarlyEnd) {
    // int of exp(j z) along 0 -> (10, 10): exact (exp(j z1) - 1)/j.
    cntour.cstart = 0.0;
    cntour.cend = complex(10.0, 10.0);
    cntour.cdist = 0.0;
    complex sum[1] = {0.0};
    double h = 0.05;
    int idone = 0;
    auto f = [](double t, complex* v) {
        complex z, dz;
        lambda(t, z, dz);
        v[0] = std::exp(complex(0, 1) * z) * dz;
    };
    rom1(1, f, sum, h, 0, idone, 1e-6, 1e-4);
    const complex exact = (std::exp(complex(0, 1) * cntour.cend) - 1.0) / complex(0, 1);
    EXPECT_LT(std::abs(sum[0] - exact), 1e-4);
    EXPECT_EQ(idone, 0);
    // Asking for the early end stops before the piece ends, where exp(j z) is small.
    cntour.cend = complex(30.0, 30.0);
    cntour.cdist = 0.0;
    sum[0] = 0.0;
    h = 0.05;
    rom1(1, f, sum, h, 1, idone, 1e-6, 1e-4);
    EXPECT_EQ(idone, 1);
    EXPECT_LT(cntour.cdist, std::abs(cntour.cend));
    EXPECT_LT(std::abs(sum[0] - exact), 1e-3);
}

}  // namespace
}  // namespace qir42
