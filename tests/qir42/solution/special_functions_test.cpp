// Special functions: values against independent references (real-argument Bessel
// functions of the C++ library, the Wronskian for complex arguments), continuity
// through every switch of method, and the edge cases of the guarded forms.
#include "qir42/numerics/special_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"

namespace qir42 {
namespace {

// Shared imaginary unit: it splits the two Hankel kinds into J and Y and puts them together again.
const complex I(0.0, 1.0);

// The cut-off includes -500 itself: there and at -600 the result must be an exact zero whatever
// the imaginary part, while just above it the ordinary exponential has to come back.
TEST(SpecialFunctions, GuardedExponentialIsZeroFromMinus500) {
    EXPECT_EQ(zzexp(complex(-500.0, 0.0)), complex(0.0));
    EXPECT_EQ(zzexp(complex(-600.0, 3.0)), complex(0.0));
    // e^-499.999 is about 7e-218, tiny but still a normal double, so the ratio to std::exp keeps
    // its full relative precision.
    const complex z(-499.999, 0.25);
    EXPECT_NE(zzexp(z), complex(0.0));
    EXPECT_NEAR(std::abs(zzexp(z) / std::exp(z) - 1.0), 0.0, 1e-14);
}

TEST(SpecialFunctions, CosMinusOneHasNoCancellation) {
    struct Case {
        complex z;
    };
    // The first four moduli are 0.0099, 0.0101, 0.0099 and 0.0095, close to 0.01 on both sides and
    // in several directions; the last two arguments are of ordinary size.
    const Case cases[] = {{complex(0.0099, 0.0)}, {complex(0.0101, 0.0)}, {complex(0.007, 0.007)},
                          {complex(0.0, 0.0095)}, {complex(0.2, -0.1)},   {complex(3.0, 1.0)}};
    for (const Case& c : cases) {
        // cos z - 1 = -2 sin^2(z/2), free of cancellation, in extended precision.
        const std::complex<long double> h(c.z.real() / 2.0L, c.z.imag() / 2.0L);
        const std::complex<long double> s = std::sin(h);
        const std::complex<long double> exact = -2.0L * s * s;
        const complex got = ccosm1(c.z);
        const double rel =
            std::abs(std::complex<long double>(got.real(), got.imag()) - exact) / std::abs(exact);
        EXPECT_LT(rel, 1e-12) << c.z;
    }
    // Here -z^2/2 = -5e-17, but cos(1e-8) rounds to 1 in double precision: a plain subtraction
    // would return 0 and miss the 1e-30 tolerance by far.
    EXPECT_NEAR(ccosm1(complex(1e-8, 0.0)).real(), -5e-17, 1e-30);
}

// J0, J1, Y0, Y1 recovered from the two kinds.
struct Bessel {
    complex j0, j1, y0, y1;
};

// Uses H1 = J + iY and H2 = J - iY: half the sum of the kinds gives J, and their difference over
// 2i gives Y, for orders 0 and 1 alike.
Bessel bessel_from_hankel(complex z) {
    complex a0, a1, b0, b1;
    hank12(z, 1, a0, a1);
    hank12(z, 2, b0, b1);
    return {(a0 + b0) / 2.0, (a1 + b1) / 2.0, (a0 - b0) / (2.0 * I), (a1 - b1) / (2.0 * I)};
}

TEST(SpecialFunctions, HankelMatchesRealBesselFunctions) {
    // Points crowd around 6, 6.1 and 20, where the method changes; 2.4048 lies next to the first
    // zero of J0, where only an absolute tolerance is meaningful.
    const double xs[] = {0.05, 0.5, 1.0, 2.4048, 3.0, 5.9, 6.0, 6.05, 6.1, 7.0, 12.0, 19.9, 20.1, 45.0};
    for (double x : xs) {
        const Bessel b = bessel_from_hankel(complex(x, 0.0));
        const double tol = 1e-5;
        EXPECT_NEAR(b.j0.real(), std::cyl_bessel_j(0.0, x), tol) << x;
        EXPECT_NEAR(b.j1.real(), std::cyl_bessel_j(1.0, x), tol) << x;
        // Y0 and Y1 grow without bound towards zero, so the tolerance turns relative once the
        // magnitude passes 1: Y1(0.05) is nearly -13, which allows about 1.3e-4.
        EXPECT_NEAR(b.y0.real(), std::cyl_neumann(0.0, x),
                    tol * std::max(1.0, std::abs(std::cyl_neumann(0.0, x))))
            << x;
        EXPECT_NEAR(b.y1.real(), std::cyl_neumann(1.0, x),
                    tol * std::max(1.0, std::abs(std::cyl_neumann(1.0, x))))
            << x;
        EXPECT_NEAR(b.j0.imag(), 0.0, 1e-12) << x;
    }
}

TEST(SpecialFunctions, HankelSatisfiesWronskianForComplexArguments) {
    // Moduli near the switches: 5.9975 is still below 6, 6.053 lies inside the blend, 6.1005 just
    // past it and 19.92 just under 20.
    const complex zs[] = {complex(0.3, 0.2),  complex(2.0, -1.5),  complex(4.0, 4.0),
                          complex(5.99, 0.3), complex(6.05, -0.2), complex(0.5, 6.08),
                          complex(9.0, -3.0), complex(19.0, 6.0),  complex(30.0, -2.0)};
    for (complex z : zs) {
        const Bessel b = bessel_from_hankel(z);
        // J1 Y0 - J0 Y1 = 2/(pi z) holds for complex z too, so it ties both orders and both kinds
        // together without reference values off the real axis.
        const complex w = b.j1 * b.y0 - b.j0 * b.y1;
        const complex expected = 2.0 / (3.141592653589793 * z);
        EXPECT_LT(std::abs(w / expected - 1.0), 2e-5) << z;
    }
}

TEST(SpecialFunctions, HankelKindsDifferOnlyInTheSignOfY) {
    const complex z(3.5, -0.75);
    complex f0, f1, s0, s1;
    hank12(z, 1, f0, f1);
    hank12(z, 2, s0, s1);
    // A kind that is neither 1 nor 2 gives the first kind, with exactly equal values.
    for (int kind : {0, 3, -1}) {
        complex h0, h1;
        hank12(z, kind, h0, h1);
        EXPECT_EQ(h0, f0) << kind;
        EXPECT_EQ(h1, f1) << kind;
    }
    const Bessel b = bessel_from_hankel(z);
    // With the recovered pair, j0 - i y0 = (a0 + b0)/2 - (a0 - b0)/2 = b0, so only rounding may
    // remain.
    EXPECT_LT(std::abs(s0 - (b.j0 - I * b.y0)), 1e-15);
    EXPECT_LT(std::abs(f1 - (b.j1 + I * b.y1)), 1e-15);
}

TEST(SpecialFunctions, HankelIsContinuousThroughEverySwitch) {
    // |z| = 6 (series ends), 6.1 (blend ends) and 20 (asymptotic polynomials shorten).
    const double radii[] = {6.0, std::sqrt(static_cast<double>(37.21f)), 20.0};
    const double angles[] = {0.0, 0.3, -0.7, 1.2};
    for (double r : radii) {
        for (double t : angles) {
            for (int kind : {1, 2}) {
                const complex dir = std::polar(1.0, t);
                complex a0, a1, b0, b1;
                // The functions themselves change by only some 1e-11 over this step, so a larger
                // gap comes from the change of method.
                hank12(dir * (r * (1.0 - 1e-12)), kind, a0, a1);
                hank12(dir * (r * (1.0 + 1e-12)), kind, b0, b1);
                EXPECT_LT(std::abs(a0 - b0), 1e-7 * std::abs(a0)) << r << " " << t;
                EXPECT_LT(std::abs(a1 - b1), 1e-7 * std::abs(a1)) << r << " " << t;
            }
        }
    }
}

TEST(SpecialFunctions, SmallArgumentHankelShortFormAndSeries) {
    const double edge = std::sqrt(static_cast<double>(0.0025f));
    struct Case {
        double r;
        double lowest, highest;  // bounds of the relative error
    };
    // The lower bound 1e-5 proves that the short form really is in use just below the edge; just
    // above it the error must drop to 1e-8.
    const Case cases[] = {
        {edge * (1.0 - 1e-9), 1e-5, 3e-3}, {edge * (1.0 + 1e-9), 0.0, 1e-8}, {0.5, 0.0, 1e-8}};
    for (const Case& c : cases) {
        const double x = c.r;
        const complex exact(std::cyl_bessel_j(0.0, x), -std::cyl_neumann(0.0, x));
        complex h;
        hank2z(complex(x, 0.0), h);
        const double rel = std::abs(h / exact - 1.0);
        EXPECT_GE(rel, c.lowest) << x;
        EXPECT_LE(rel, c.highest) << x;
    }
}

TEST(SpecialFunctions, ZeroArgumentStopsWithItsLine) {
    const struct {
        const char* line;
        void (*call)();
    } cases[] = {
        {" HANK12: ERROR - CANNOT EVALUATE H(Z) FOR Z=0.",
         [] {
             complex a, b;
             hank12(complex(0.0), 2, a, b);
         }},
        {" HANK2Z: ERROR - CANNOT EVALUATE H(Z) FOR Z=0.",
         [] {
             complex a;
             hank2z(complex(0.0), a);
         }},
    };
    for (const auto& c : cases) {
        testing::ListingCapture listing;
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(c.call(), stop_run);
        // Flushed before the capture is read, so that text still buffered in the unit is not
        // missed.
        units().output(unit_numbers::standard_output).flush();
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(listing.lines().size(), 1u);
        EXPECT_EQ(listing.lines()[0], c.line);
        EXPECT_NE(out.find(c.line), std::string::npos);
    }
}

}  // namespace
}  // namespace qir42
