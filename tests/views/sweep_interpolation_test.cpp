// Spline, reflection-plane arcs and gap step of the impedance curves.
#include "views/sweep_interpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kalvor::CubicRX;
using kalvor::CubicUV;
using kalvor::Interpolate;
using kalvor::RXFSample;

// r and x are normalised. The reflection point is derived from them here, so that both
// interpolators see the same load.
RXFSample sample(float f, double r, double x) {
    RXFSample s;
    s.frequency = f;
    s.rx = {r, x};
    const auto [u, v] = kalvor::impedanceToReflection(static_cast<float>(r), static_cast<float>(x));
    s.uv = {u, v};
    return s;
}

// Samples whose reflection points lie on the circle of constant r = 1 (x sweeping).
std::vector<RXFSample> onResistanceCircle(int n) {
    std::vector<RXFSample> out;
    // The reactance runs in unit steps from -1.5, so four samples are symmetrical about the real
    // axis: -1.5, -0.5, 0.5, 1.5.
    for (int i = 0; i < n; ++i) out.push_back(sample(10.0f + static_cast<float>(i), 1.0, -1.5 + 1.0 * i));
    return out;
}

TEST(SweepInterpolation, ReflectionOfMatchedOpenAndReactiveLoads) {
    // The reflection is (z - 1) / (z + 1): a load of 3 gives 2 / 4 = 0.5, a short gives -1, and a
    // pure reactance of 1 lies on the rim at (0, 1).
    struct Case {
        float r, x, u, v;
    } cases[] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 1}, {3, 0, 0.5f, 0}};
    for (const Case& c : cases) {
        const auto [u, v] = kalvor::impedanceToReflection(c.r, c.x);
        EXPECT_NEAR(u, c.u, 1e-6) << c.r << " " << c.x;
        EXPECT_NEAR(v, c.v, 1e-6) << c.r << " " << c.x;
    }
}

TEST(SweepInterpolation, TwoSamplesFollowTheStraightLine) {
    const std::vector<RXFSample> s{sample(10, 1, -2), sample(12, 3, 2)};
    CubicRX curve(2, 50);
    curve.createInterpolants(s);
    // The parameter counts samples, not MHz: 0 is the first sample and 1 the second, whatever
    // their frequencies. At 0.25 the resistance is 1 + 2 * 0.25 = 1.5.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const auto [r, x] = curve.evaluate(t);
        EXPECT_NEAR(r, 1 + 2 * t, 1e-6) << t;
        EXPECT_NEAR(x, -2 + 4 * t, 1e-6) << t;
    }
}

TEST(SweepInterpolation, SameFrequencyDividesByNothing) {
    // The first two samples share 10 MHz, so the first interval is zero wide, and a slope over it
    // would be a division by zero.
    const std::vector<RXFSample> s{sample(10, 1, 0), sample(10, 2, 1), sample(11, 1, 2), sample(12, 1, 3)};
    CubicRX curve(4, 50);
    curve.createInterpolants(s);
    for (float t = 0; t <= 3; t += 0.25f) {
        const auto [r, x] = curve.evaluate(t);
        EXPECT_TRUE(std::isfinite(r) && std::isfinite(x)) << t;
    }
}

TEST(SweepInterpolation, EndsReturnTheEndSamples) {
    // The step from 3 to 5 MHz is twice the others, so the spline is also checked on uneven
    // spacing.
    const std::vector<RXFSample> s{sample(1, 1, 0), sample(2, 2, 1), sample(3, 0.5, -1), sample(5, 4, 2),
                                   sample(6, 1, 1)};
    CubicRX curve(5, 50);
    curve.createInterpolants(s);
    for (int i = 0; i < 5; ++i) {
        const auto [r, x] = curve.evaluate(static_cast<float>(i));
        EXPECT_NEAR(r, s[static_cast<std::size_t>(i)].rx.first, 1e-5) << i;
        EXPECT_NEAR(x, s[static_cast<std::size_t>(i)].rx.second, 1e-5) << i;
    }
    const auto [r, x] = curve.evaluate(7.5f);  // beyond the end: the last sample
    EXPECT_NEAR(r, 1, 1e-5);
    EXPECT_NEAR(x, 1, 1e-5);
}

TEST(SweepInterpolation, ArcsFollowTheCircleOfThreeNeighbours) {
    const std::vector<RXFSample> s = onResistanceCircle(4);
    CubicUV curve(4, 50);
    curve.createInterpolants(s);
    // Four samples have three intervals, each with an arc of the r = 1 circle. A negative radius
    // means that there is no arc, as at index 3, where no interval begins.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(curve.arcRadius(i), 0.5f, 1e-4) << i;
    EXPECT_LT(curve.arcRadius(3), 0);
    // Points between samples stay on the r = 1 circle (centre 0.5, radius 0.5).
    for (float t = 0; t <= 3; t += 0.1f) {
        const auto [u, v] = curve.evaluate(t);
        EXPECT_NEAR(std::hypot(u - 0.5, v), 0.5, 1e-4) << t;
    }
}

TEST(SweepInterpolation, NoArcWhereTheWindowDoesNotMakeOne) {
    // In the last case a reactance step of 0.01 moves the point by about 0.005 on a circle of
    // radius 0.5, an angle of 0.01 rad and so under the limit.
    struct Case {
        const char* name;
        std::vector<RXFSample> samples;
    } cases[] = {
        {"fewer than four", onResistanceCircle(3)},
        {"on a straight line", {sample(1, 1, -1), sample(2, 1.0, -0.0001), sample(3, 1, 0.0001), sample(4, 1, 1)}},
        {"neighbours under 0.1 rad apart",
         {sample(1, 1, 0), sample(2, 1, 0.01), sample(3, 1, 0.02), sample(4, 1, 0.03)}},
    };
    for (const Case& c : cases) {
        CubicUV curve(static_cast<std::int64_t>(c.samples.size()), 50);
        curve.createInterpolants(c.samples);
        EXPECT_LT(curve.arcRadius(0), 0) << c.name;
        // Without an arc the curve must still pass through its first sample.
        const auto [u, v] = curve.evaluate(0);
        EXPECT_NEAR(u, c.samples[0].uv.first, 1e-5) << c.name;
        EXPECT_NEAR(v, c.samples[0].uv.second, 1e-5) << c.name;
    }
}

TEST(SweepInterpolation, FrequencyGap) {
    // Builds a sweep from 1 MHz by adding each step to the last frequency, so the cases read as
    // step widths.
    const auto steps = [](std::vector<float> deltas) {
        std::vector<RXFSample> s{sample(1, 1, 0)};
        for (float d : deltas) s.push_back(sample(s.back().frequency + d, 1, 0));
        return s;
    };
    // The result is a step width with 1 % to spare: 1 * 1.01 for the first case, where the step of
    // 10 then counts as a gap, and 0.5 * 1.01 = 0.505 for even steps. When the smallest step is
    // below 0.001 the expected value comes from the largest, 5 * 1.01 = 5.05. A single sample has
    // no step and gives 0.
    struct Case {
        const char* name;
        std::vector<RXFSample> samples;
        float gap;
    } cases[] = {
        {"one wide step", steps({1, 1, 1, 10}), 1.01f},
        {"even steps", steps({0.5f, 0.5f, 0.5f}), 0.505f},
        {"smallest step below 0.001", steps({0.0005f, 1, 5}), 5.05f},
        {"one sample", {sample(1, 1, 0)}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(Interpolate::frequencyGap(c.samples), c.gap, 1e-3) << c.name;
}

}  // namespace
