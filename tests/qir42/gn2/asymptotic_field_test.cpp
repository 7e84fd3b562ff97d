// The asymptotic two-media field against the Sommerfeld integrals far from the source,
// its continuity across its own switches, and F(z) across |z| = 3.
#include "qir42/ground/asymptotic_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "../solution/listing_capture.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/sommerfeld_integrals.hpp"

namespace qir42 {
namespace {

void set_ground(complex epsc) {
    const complex ck1 = 6.2831853071796 * std::sqrt(epsc);
    gparm.ground_k = ck1;
    gparm.ground_k_sq = ck1 * ck1;
    gparm.upper_k = complex(6.2831853071796, 0.0);
    gparm.upper_k_sq = complex(39.47841760435761, 0.0);
    evlcom.ek1 = std::conj(ck1);
    evlcom.ek2 = complex(6.2831853071796, -0.0);
    evlcom.eeta = complex(0.0, static_cast<double>(188.37f));
}

[[maybe_unused]] double largest(const GroundField& e) {
    double m = 0;
    for (const complex& v : e) m = std::max(m, std::abs(v));
    return m;
}

// Far from the source (every dispatch branch but the near-axis blend) and on the axis,
// against the Sommerfeld integrals.
TEST(Gn2Asymptotic, AgreesWithTheIntegralsWhereItIsUsed) {
    set_ground(complex(13.0, -5.0));
    struct Case {
        double rho, zup, depth, tol;
    };
    for (const Case c : {Case{3.0, 0.5, 0.05, 0.01}, Case{5.0, 0.2, 0.02, 0.01}, Case{2.0, 1.0, 0.1, 0.01},
                         Case{1.0, 3.0, 0.05, 0.02}, Case{4.0, 0.0, 0.3, 0.01},
                         Case{0.0001, 3.0, 0.05, 0.002}, Case{2.5, 0.0, 1.2, 0.02}}) {
        const GroundField a = geasy(c.rho, c.zup, -c.depth);
        const GroundField s = evlub(c.rho, c.zup, -c.depth, 0);
        const double r = std::hypot(c.rho, c.zup + c.depth);
        const double scale = largest(s) / r;
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(a[i] - s[i] / r), c.tol * scale)
                << "rho " << c.rho << " zup " << c.zup << " depth " << c.depth << " comp " << i;
    }
}

// Inside the axial cone (rho < 0.2 of the vertical path) over the ground of a 299.8 MHz
// dipole, down to the axis: the field there is finite and tends to the on-axis form.
// Six and two and a half wavelengths up, where the image of a dipole three and one and
// a quarter wavelengths above the ground lies.
TEST(Gn2Asymptotic, NearTheAxisAgreesWithTheIntegrals) {
    set_ground(complex(13.0, -0.2998));
    struct Case {
        double rho, zup, tol;
    };
    for (const Case c :
         {Case{0.001, 6.0, 0.001}, Case{0.01, 6.0, 0.001}, Case{0.1, 6.0, 0.002}, Case{0.5, 6.0, 0.006},
          Case{1.0, 6.0, 0.02}, Case{1.19, 6.0, 0.03}, Case{0.01, 2.5, 0.003}, Case{0.1, 2.5, 0.01}}) {
        const GroundField a = geasy(c.rho, c.zup, 0.0);
        const GroundField s = evlub(c.rho, c.zup, 0.0, 0);
        const double r = std::hypot(c.rho, c.zup);
        const double scale = largest(s) / r;
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(a[i] - s[i] / r), c.tol * scale)
                << "rho " << c.rho << " zup " << c.zup << " comp " << i;
    }
}

// An element 1.2 wavelengths deep, seen from the surface just beyond the critical cone
// (rho 0.5: no grid or fit reaches that depth, so the asymptotic form must serve). There
// the saddle point nears the branch point and the steepest-descent terms are poor at a
// few ground wavelengths: the largest component is more than 100% off. The error is
// the form's, not a fault: at the same angles it shrinks steadily as every distance is
// doubled.
TEST(Gn2Asymptotic, NearTheCriticalConeItConvergesWithDistance) {
    set_ground(complex(13.0, -0.2998));
    auto error = [](double rho, double depth) {
        const GroundField a = geasy(rho, 0.0, -depth);
        const GroundField s = evlub(rho, 0.0, -depth, 0);
        const double r = std::hypot(rho, depth);
        double e = 0;
        for (int i = 0; i < 5; ++i) e = std::max(e, std::abs(a[i] - s[i] / r));
        return e / (largest(s) / r);
    };
    for (const double ratio : {0.5 / 1.2, 0.8 / 1.2}) {
        double previous = 1e30;
        for (const double depth : {1.2, 2.4, 4.8}) {
            const double e = error(ratio * depth, depth);
            EXPECT_LT(e, 0.7 * previous) << "rho/depth " << ratio << " depth " << depth;
            previous = e;
        }
        EXPECT_LT(previous, 0.3) << ratio;
    }
}

// Relative error of each component against the integrals, and of the leading term alone.
struct Deviation {
    double each[5];
    double worst;
};
Deviation deviation(const GroundField& a, double rho, double zup, double depth) {
    const GroundField s = evlub(rho, zup, -depth, 0);
    const double r = std::hypot(rho, zup + depth);
    Deviation d{{}, 0.0};
    for (int i = 0; i < 5; ++i) {
        d.each[i] = std::abs(a[i] - s[i] / r) / std::abs(s[i] / r);
        d.worst = std::max(d.worst, d.each[i]);
    }
    return d;
}
GroundField leading_term_alone(double rho, double zup, double zlo) {
    complex lam = sadpt(rho, zup, zlo);
    int flag = 0;
    sdlpt(lam, flag);
    complex e;
    return gasy1(rho, zup, zlo, lam, 1, e);
}

// Steeply below the source, inside the critical angle (eps_r 13, 5 mS/m at 299.8 MHz;
// critical ratio rho/depth 0.289): the leading term alone drops the part of ezv that
// stays finite on the axis and was 100% off there at any depth (1.06, 1.02, 1.006 at
// rho 0.26). With the on-axis correction every component gains accuracy with depth at a
// fixed horizontal distance; erv and ezh, which vanish on the axis, keep the leading
// term's own 1/depth error.
TEST(Gn2Asymptotic, SteeplyBelowTheSourceAgreesBetterWithDepth) {
    set_ground(complex(13.0, -0.2998));
    struct Case {
        double rho, zup;
        double worst[3], ezv[3];  // bounds at depths 2.21, 4 and 8
    };
    const Case cases[] = {
        {0.02, 0.0, {0.27, 0.17, 0.09}, {0.27, 0.1, 0.03}},
        {0.26, 0.0, {0.33, 0.18, 0.095}, {0.09, 0.04, 0.013}},
        {0.39, 0.0, {0.44, 0.2, 0.095}, {0.21, 0.05, 0.013}},
        {0.1, 0.05, {0.22, 0.15, 0.085}, {0.17, 0.075, 0.025}},
        {0.26, 0.05, {0.25, 0.16, 0.085}, {0.07, 0.03, 0.011}},
    };
    const double depths[3] = {2.21, 4.0, 8.0};
    for (const Case& c : cases) {
        double previous_worst = 2.0, previous_ezv = 2.0;
        for (int k = 0; k < 3; ++k) {
            const Deviation d = deviation(geasy(c.rho, c.zup, -depths[k]), c.rho, c.zup, depths[k]);
            const std::string where = "rho " + std::to_string(c.rho) + " zup " + std::to_string(c.zup) +
                                      " depth " + std::to_string(depths[k]);
            EXPECT_LT(d.worst, c.worst[k]) << where;
            EXPECT_LT(d.each[1], c.ezv[k]) << where;
            EXPECT_LT(d.worst, previous_worst) << where;
            EXPECT_LT(d.each[1], previous_ezv) << where;
            EXPECT_GT(
                deviation(leading_term_alone(c.rho, c.zup, -depths[k]), c.rho, c.zup, depths[k]).each[1],
                0.99)
                << where << ": the leading term alone";
            previous_worst = d.worst;
            previous_ezv = d.each[1];
        }
    }
}

// The on-axis correction expands the spectrum about the vertical; over a shallow path in
// a very conductive ground that spectrum reaches the branch point k2 and the correction
// would make ezv worse than the leading term alone (2.7 against 1.0 one wavelength deep
// in eps 30 - 30j). Wherever the path admits the expansion the correction more than
// halves the error; elsewhere it stands aside, never worse than the leading term alone.
TEST(Gn2Asymptotic, SteeplyBelowTheSourceTheCorrectionStandsAsideNearTheBranchPoint) {
    for (const complex epsc :
         {complex(4.0, -1.0), complex(13.0, -0.2998), complex(30.0, -30.0), complex(80.0, -30.0)}) {
        set_ground(epsc);
        const complex k1 = gparm.ground_k;
        const double ratio = std::abs(gparm.upper_k / k1);
        const double u = ratio / std::sqrt(1.0 - ratio * ratio);
        for (const double depth : {0.7, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0}) {
            for (const double x : {0.05, 0.5}) {
                const double rho = x * u * depth;
                const double with = deviation(geasy(rho, 0.0, -depth), rho, 0.0, depth).each[1];
                const double alone = deviation(leading_term_alone(rho, 0.0, -depth), rho, 0.0, depth).each[1];
                const std::string where = "eps " + std::to_string(epsc.real()) + std::to_string(epsc.imag()) +
                                          "j depth " + std::to_string(depth) + " rho " + std::to_string(rho);
                EXPECT_LE(with, alone + 1e-3) << where;
                const bool expansion_holds = std::abs(k1) / (std::norm(gparm.upper_k) * depth) < 0.3;
                if (expansion_holds) {
                    EXPECT_LT(with, 0.5 * alone) << where;
                }
            }
        }
    }
}

// Along one steep ray (rho/depth 0.119) the form converges like 1/distance: the error
// of an asymptotic form, not a fault. Doubling every distance halves it in every
// component; in ezv it is a quarter of the leading term's alone.
TEST(Gn2Asymptotic, SteeplyBelowTheSourceConvergesAlongARay) {
    set_ground(complex(13.0, -0.2998));
    double previous = 0.0;
    for (const double scale : {8.0, 16.0, 32.0}) {
        const double rho = 0.2625 * scale, depth = 2.21 * scale;
        const Deviation d = deviation(geasy(rho, 0.0, -depth), rho, 0.0, depth);
        const Deviation first = deviation(leading_term_alone(rho, 0.0, -depth), rho, 0.0, depth);
        EXPECT_NEAR(d.each[1] * scale, 0.8, 0.1) << scale;
        EXPECT_NEAR(d.each[0] * scale, 0.21, 0.03) << scale;
        EXPECT_NEAR(d.each[4] * scale, 0.44, 0.04) << scale;
        EXPECT_LT(d.each[2] * scale, 0.05) << scale;
        EXPECT_LT(d.each[3] * scale, 0.05) << scale;
        EXPECT_NEAR(first.each[1] * scale, 3.4, 0.2) << scale;
        if (previous > 0.0) {
            EXPECT_NEAR(d.each[1] / previous, 0.53, 0.04) << scale;
        }
        previous = d.each[1];
    }
}

// Toward the rim of the critical cone the correction fades out: at the rim the field
// joins the form beyond it, and in the fade it stays at least as close to the integrals
// as the leading term alone (both are poor where the saddle point nears the branch
// point). Across zup = 0.05 of the vertical path, inside the axial cone, the deep form
// meets the near-axis blend, whose limit toward the axis it shares (on the axis both
// are the on-axis form): the gap between
// them (largest in ezh, the blend's error) halves as the depth doubles, where the
// leading term alone left a 100% gap in ezv at every depth.
TEST(Gn2Asymptotic, SteeplyBelowTheSourceJoinsItsNeighbours) {
    set_ground(complex(13.0, -0.2998));
    const double ratio = std::abs(gparm.upper_k / gparm.ground_k);
    const double u = ratio / std::sqrt(1.0 - ratio * ratio);
    for (const double depth : {2.21, 4.0, 8.0}) {
        const double rim = depth * u;
        const GroundField in = geasy(rim * (1.0 - 1e-9), 0.0, -depth);
        const GroundField out = geasy(rim * (1.0 + 1e-9), 0.0, -depth);
        for (int i = 0; i < 5; ++i)
            EXPECT_LT(std::abs(in[i] - out[i]), 1e-4 * std::abs(out[i])) << depth << " " << i;
    }
    struct Point {
        double rho, depth;
    };
    for (const Point p :
         {Point{2.0, 8.0}, Point{2.2, 8.0}, Point{3.5, 16.0}, Point{4.0, 16.0}, Point{4.4, 16.0}}) {
        const double with = deviation(geasy(p.rho, 0.0, -p.depth), p.rho, 0.0, p.depth).each[1];
        const double alone = deviation(leading_term_alone(p.rho, 0.0, -p.depth), p.rho, 0.0, p.depth).each[1];
        EXPECT_LE(with, alone * 1.0001) << "rho " << p.rho << " depth " << p.depth;
    }
    // On the axis it is the on-axis form.
    for (const double depth : {2.21, 8.0}) {
        const GroundField near_axis = geasy(1e-5, 0.0, -depth);
        const GroundField axis = gasy3(0.0, -depth, 1);
        for (int i = 1; i <= 3; ++i)
            EXPECT_LT(std::abs(near_axis[i] - axis[i]), 1e-5 * std::abs(axis[i])) << depth << " " << i;
        EXPECT_LT(std::abs(near_axis[0]) + std::abs(near_axis[4]), 1e-3 * largest(axis)) << depth;
    }
    for (const double rho : {0.05, 0.2, 0.4}) {
        double previous = 1e30;
        for (const double depth : {2.21, 4.0, 8.0}) {
            const double zup = 0.05 * depth / 0.95;
            const GroundField deep = geasy(rho, zup * (1.0 - 1e-7), -depth);
            const GroundField blend = geasy(rho, zup * (1.0 + 1e-7), -depth);
            double gap = 0.0;
            for (int i = 0; i < 5; ++i)
                gap = std::max(gap, std::abs(deep[i] - blend[i]) / std::abs(blend[i]));
            EXPECT_LT(gap, 0.6 * previous) << "rho " << rho << " depth " << depth;
            previous = gap;
        }
        EXPECT_LT(previous, 0.13) << rho;
    }
}

TEST(Gn2Asymptotic, OnTheAxisRadialFieldsVanish) {
    set_ground(complex(13.0, -5.0));
    const GroundField a = geasy(0.0001, 2.5, -0.1);
    EXPECT_EQ(a[0], complex(0.0));
    EXPECT_EQ(a[4], complex(0.0));
    EXPECT_EQ(a[3], -a[2]);
}

TEST(Gn2Asymptotic, SaddleTableEdges) {
    set_ground(complex(6.0, -2.0));
    sadpt_reset();
    (void)sadpt(1.0, 1.0, -0.5);
    const complex k1 = gparm.ground_k, k2 = gparm.upper_k;
    auto t = [](int i, int j) { return gparm.saddle_table[21 * (j - 1) + i - 1]; };
    for (int j = 1; j <= 21; ++j) {
        EXPECT_EQ(t(1, j), complex(0.0)) << j;
        EXPECT_EQ(t(21, j), k2) << j;
    }
    double s = 0;
    for (int i = 2; i <= 20; ++i) {
        s += static_cast<double>(0.05f);
        const complex row1 = k2.real() < (k1 * s).real() ? k2 : k1 * s;
        EXPECT_EQ(t(i, 1), row1) << i;
        EXPECT_EQ(t(i, 21), k2 * s) << i;
    }
    // Interior entries solve the saddle-point equation of their point.
    gparm.upper_fraction = 0.5;
    gparm.radial_ratio = 0.5;
    complex lam = t(11, 11);
    int flag = -1;
    sdlpt(lam, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_LT(std::abs(lam - t(11, 11)), 1e-4);
}

TEST(Gn2Asymptotic, WrongSideStops) {
    set_ground(complex(6.0, -2.0));
    testing::ListingCapture listing;
    EXPECT_THROW(sadpt(1.0, -0.1, -0.5), stop_run);
    EXPECT_THROW(sadpt(1.0, 0.1, 0.5), stop_run);
}

// Within the accuracy of the six-term series (about 1% of F away from the positive real
// axis; near it the power series, stopped at a relative term of 1e-6, loses more to the
// growth of exp(z^2)).
TEST(Gn2Asymptotic, PoleFunctionIsContinuousAcrossRadiusThree) {
    for (double angle : {0.7, 1.4, 2.0, 2.8, 3.1, -0.5, -1.2, -2.5}) {
        const complex u = std::polar(1.0, angle);
        const complex inside = fbars(u * (3.0 - 1e-9)), outside = fbars(u * (3.0 + 1e-9));
        EXPECT_LT(std::abs(inside - outside), 1e-2 * std::abs(inside)) << angle;
    }
    // F(0) = 1; F(x) ~ 1/(2x^2) for large real x.
    EXPECT_LT(std::abs(fbars(0.0) - 1.0), 1e-15);
    EXPECT_NEAR(fbars(10.0).real(), 1.0 / 200.0 - 3.0 / 40000.0, 3e-6);
}

// F against an independent evaluation, exp(z^2) erfc(z) = 2/sqrt(pi) times the integral
// of exp(-t^2 - 2 z t) over t > 0 (Simpson), on both sides of |z| = 3 and close to the
// positive real axis, where erfc(z) is far smaller than the series it is formed from:
// a series stopped early there leaves F 10% off.
TEST(Gn2Asymptotic, PoleFunctionAgreesWithQuadrature) {
    auto reference = [](complex z) {
        const int n = 24000;
        const double h = 12.0 / n;
        complex sum = 0.0;
        for (int i = 0; i <= n; ++i) {
            const double t = i * h;
            const double w = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
            sum += w * std::exp(-t * t - 2.0 * z * t);
        }
        const double sqrt_pi = std::sqrt(std::acos(-1.0));
        return 1.0 - sqrt_pi * z * (2.0 / sqrt_pi) * sum * h / 3.0;
    };
    struct Case {
        double radius, angle, tol;
    };
    // Inside, the ten-digit constants of the series (exp(z^2) magnifies their last digit)
    // limit F to about 1e-4 next to the positive real axis; outside, the six-term series.
    for (const Case c : {Case{2.99, 0.0, 1e-4}, Case{2.99, 0.15, 1e-4}, Case{2.99, -0.4, 1e-5},
                         Case{2.99, 2.5, 1e-6}, Case{1.0, 0.3, 1e-8}, Case{3.01, 0.0, 1e-2},
                         Case{3.01, 0.15, 1e-2}, Case{3.01, -0.4, 1e-2}, Case{3.01, 2.5, 1e-2}}) {
        const complex z = std::polar(c.radius, c.angle);
        const complex ref = reference(z);
        EXPECT_LT(std::abs(fbars(z) - ref), c.tol * std::abs(ref)) << c.radius << " " << c.angle;
    }
    // Across |z| = 3 next to the positive real axis.
    for (double angle : {0.0, 0.1, -0.2}) {
        const complex u = std::polar(1.0, angle);
        const complex inside = fbars(u * (3.0 - 1e-9)), outside = fbars(u * (3.0 + 1e-9));
        EXPECT_LT(std::abs(inside - outside), 1e-2 * std::abs(inside)) << angle;
    }
}

}  // namespace
}  // namespace qir42
