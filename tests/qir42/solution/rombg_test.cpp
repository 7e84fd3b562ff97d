// Romberg quadrature: exact first step on a constant, zero-length and reversed
// intervals, accuracy on smooth vector integrands and the step-limit report at a jump.
#include "qir42/numerics/rombg.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "listing_capture.hpp"
#include "qir42/common/stop.hpp"

namespace qir42 {
namespace {

TEST(Rombg, ConstantIsExactAfterOneStep) {
    int calls = 0;
    // One call fills both components, so the counter counts abscissae, not component values.
    auto f = [&](double, complex* v) {
        ++calls;
        v[0] = complex(2.5, -1.0);
        v[1] = 3.0;
    };
    complex sum[2];
    rombg(1.0, 4.0, 2, f, sum, 0.0, 1e-5);
    // The interval is 3 long: 3 * (2.5, -1) = (7.5, -3) and 3 * 3 = 9, all exact in binary, so
    // equality needs no tolerance.
    EXPECT_EQ(sum[0], complex(7.5, -3.0));
    EXPECT_EQ(sum[1], complex(9.0));
    EXPECT_EQ(calls, 3);  // a, the midpoint, b
}

TEST(Rombg, EmptyIntervalReturnsZeroAtOnce) {
    int calls = 0;
    auto f = [&](double, complex* v) {
        ++calls;
        v[0] = 1.0;
    };
    // Starts nonzero so that the zero checked below must have been written by rombg.
    complex sum[1] = {complex(5.0)};
    rombg(0.7, 0.7, 1, f, sum, 0.0, 1e-5);
    EXPECT_EQ(sum[0], complex(0.0));
    EXPECT_EQ(calls, 0);
}

TEST(Rombg, ReversedLimitsStop) {
    testing::ListingCapture listing;
    auto f = [](double, complex* v) { v[0] = 1.0; };
    complex sum[1];
    EXPECT_THROW(rombg(1.0, 0.0, 1, f, sum, 0.0, 1e-5), stop_run);
    ASSERT_EQ(listing.lines().size(), 1u);
    EXPECT_EQ(listing.lines()[0], " ROMBG: ERROR - B LESS THAN A");
}

TEST(Rombg, SmoothIntegrandsToTheTolerance) {
    const double pi = 3.141592653589793;
    const complex I(0.0, 1.0);
    // Five components as the wire kernel passes them; exact values alongside.
    auto f = [&](double x, complex* v) {
        v[0] = std::sin(x);
        v[1] = std::exp(-I * 3.0 * x);
        v[2] = 1.0 / (1.0 + x * x);
        v[3] = x * x * x;
        v[4] = std::exp(-x) * I;
    };
    const double a = 0.0, b = pi;
    // Antiderivatives taken from 0 to b; atan(x) and x^4 / 4 vanish at 0, so their lower-limit
    // terms are left out and a must stay 0.
    const complex exact[5] = {1.0 - std::cos(b), (std::exp(-I * 3.0 * b) - 1.0) / (-I * 3.0), std::atan(b),
                              b * b * b * b / 4.0, (1.0 - std::exp(-b)) * I};
    complex sum[5];
    rombg(a, b, 5, f, sum, 0.0, 1e-5);
    // Each component is held to the tolerance relative to its own modulus, so a large one cannot
    // hide the error of a small one.
    for (int i = 0; i < 5; ++i) EXPECT_LT(std::abs(sum[i] - exact[i]), 1e-5 * std::abs(exact[i])) << i;
}

TEST(Rombg, JumpLimitsTheStepAndGoesOn) {
    testing::ListingCapture listing;
    // The jump at 0.3 is no finite binary fraction, so halving steps of [0, 1] never puts a step
    // boundary on it.
    auto f = [](double x, complex* v) { v[0] = x < 0.3 ? 1.0 : 2.0; };
    complex sum[1];
    rombg(0.0, 1.0, 1, f, sum, 0.0, 1e-6);
    ASSERT_GE(listing.lines().size(), 2u);
    EXPECT_EQ(listing.lines()[0].rfind(" ROMBG: STEP SIZE LIMITED AT Z =", 0), 0u);
    EXPECT_EQ(listing.lines()[1].size(), 120u);  // ten numbers in E12.5
    // 0.3 * 1 + 0.7 * 2 = 1.7; the bound is looser than the requested 1e-6 because the step across
    // the jump is accepted unconverged.
    EXPECT_NEAR(sum[0].real(), 1.7, 1e-4);
}

}  // namespace
}  // namespace qir42
