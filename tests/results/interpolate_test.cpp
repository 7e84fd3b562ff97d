// Frequency-sweep interpolation: splines through the samples, arcs on the reflection
// plane, and the gap step of the Smith chart.
#include "results/interpolate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kalvor {
namespace {

// Checks the curves drawn through a frequency sweep, on the impedance plane and on the reflection
// plane, and the step that counts as a gap. This helper turns frequencies and normalised
// impedances into samples and derives each reflection point from the impedance, so the two planes
// agree; the other helpers build on it. The impedance list must be at least as long as the
// frequency list. Each interpolator gets its point count and 50 on construction, needs
// createInterpolants before a curve can be evaluated, and takes a parameter that counts samples,
// so 1.5 lies midway between the second and third.
std::vector<RXFSample> samples(const std::vector<float>& frequencies, const std::vector<DoublePair>& rx) {
    std::vector<RXFSample> out;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        RXFSample s;
        s.frequency = frequencies[i];
        s.rx = rx[i];
        const auto [u, v] =
            impedanceToReflection(static_cast<float>(rx[i].first), static_cast<float>(rx[i].second));
        s.uv = {u, v};
        s.index = s.frequencyIndex = static_cast<std::int64_t>(i);
        out.push_back(s);
    }
    return out;
}

// For tests that depend on frequencies alone: every sample gets the same matched impedance, 1 +
// 0j.
std::vector<RXFSample> atFrequencies(const std::vector<float>& frequencies) {
    std::vector<DoublePair> rx(frequencies.size(), DoublePair{1, 0});
    return samples(frequencies, rx);
}

TEST(ImpedanceToReflection, MapsKnownImpedances) {
    struct Case {
        float r, x, u, v;
    };
    // The mapping is (z - 1) / (z + 1) with z = r + jx. For z = 1 + j this is j / (2 + j) = (1 +
    // 2j) / 5, hence 0.2 and 0.4. A short circuit lands on -1 and a match on 0.
    for (const Case c : {Case{1, 0, 0, 0}, Case{0, 0, -1, 0}, Case{0, 1, 0, 1}, Case{3, 0, 0.5f, 0},
                         Case{1, 1, 0.2f, 0.4f}}) {
        const auto [u, v] = impedanceToReflection(c.r, c.x);
        EXPECT_NEAR(u, c.u, 1e-6) << c.r << " " << c.x;
        EXPECT_NEAR(v, c.v, 1e-6) << c.r << " " << c.x;
    }
}

TEST(CubicRX, TwoSamplesGiveTheStraightLine) {
    CubicRX spline(2, 50);
    // With two points the curve has no bend to solve for. Halfway gives (1 + 3) / 2 = 2 and (-2 +
    // 2) / 2 = 0; a quarter of the way gives 1 + 0.25 * 2 = 1.5.
    spline.createInterpolants(samples({10, 12}, {{1, -2}, {3, 2}}));
    const DoublePair mid = spline.evaluate(0.5f);
    EXPECT_DOUBLE_EQ(mid.first, 2);
    EXPECT_DOUBLE_EQ(mid.second, 0);
    EXPECT_NEAR(spline.evaluate(0.25f).first, 1.5, 1e-12);
}

TEST(CubicRX, NaturalSplineThroughThreeSamples) {
    CubicRX spline(3, 50);
    // With unit spacing and zero second derivative at both ends, the middle one follows from 4M =
    // 6 * (0 - 2 * 1 + 0), so M = -3. That gives the cubic 1.5t - 0.5t^3 on the first interval.
    spline.createInterpolants(samples({0, 1, 2}, {{0, 0}, {1, 2}, {0, 0}}));
    // Natural end conditions: S(0.5) = 1.5 * 0.5 - 0.5 * 0.5^3.
    EXPECT_NEAR(spline.evaluate(0.5f).first, 0.6875, 1e-6);
    // The second component's samples are twice the first's, and a spline scales with its samples.
    EXPECT_NEAR(spline.evaluate(0.5f).second, 2 * 0.6875, 1e-6);
    EXPECT_NEAR(spline.evaluate(1.5f).first, 0.6875, 1e-6);  // symmetric
}

TEST(CubicRX, PassesThroughEverySampleAndEndsAtTheLast) {
    struct Case {
        std::vector<float> frequencies;
    };
    // The spacings are uneven on purpose, as equal steps would hide an error in how the interval
    // widths enter the equations.
    for (const Case& c : {Case{{7, 7.1f}}, Case{{1, 2, 4, 8}}, Case{{3, 3.5f, 3.6f, 5, 9, 9.5f, 20}}}) {
        std::vector<DoublePair> rx;
        for (float f : c.frequencies) rx.push_back({std::sin(f), std::cos(f) * 3});
        const auto set = samples(c.frequencies, rx);
        const auto n = static_cast<std::int64_t>(set.size());
        CubicRX spline(n, 50);
        spline.createInterpolants(set);
        for (std::int64_t i = 0; i < n; ++i) {
            // The argument is the sample's index, not its frequency, so a whole number must return
            // that sample.
            const DoublePair at = spline.evaluate(static_cast<float>(i));
            EXPECT_NEAR(at.first, rx[static_cast<std::size_t>(i)].first, 1e-5) << n << " samples, at " << i;
            EXPECT_NEAR(at.second, rx[static_cast<std::size_t>(i)].second, 1e-5) << n << " samples, at " << i;
        }
        // Beyond the last sample the curve stays at its end value and is not extrapolated.
        const DoublePair beyond = spline.evaluate(static_cast<float>(n) + 3);
        EXPECT_NEAR(beyond.first, rx.back().first, 1e-5);
    }
}

TEST(CubicRX, SamplesAtOneFrequencyKeepAFiniteSpline) {
    struct Case {
        const char* name;
        std::vector<float> frequencies;
    };
    // Equal frequencies make intervals of width zero, and a division by such a width would give
    // infinities or NaN. The cases put them at the start, in the middle and as the whole set.
    for (const Case& c : {Case{"two alike", {10, 10}}, Case{"three alike", {10, 10, 10, 11}},
                          Case{"three alike in the middle", {9, 10, 10, 10, 11}}}) {
        SCOPED_TRACE(c.name);
        std::vector<DoublePair> rx;
        for (std::size_t i = 0; i < c.frequencies.size(); ++i) rx.push_back({1 + 0.1 * i, -0.5 * i});
        const auto set = samples(c.frequencies, rx);
        const auto n = static_cast<std::int64_t>(set.size());
        CubicRX rxSpline(n, 50);
        rxSpline.createInterpolants(set);
        CubicUV uvSpline(n, 50);
        uvSpline.createInterpolants(set);
        // 0.125 is exact in binary, so the steps land on every whole number and on the last sample
        // without rounding drift.
        for (float t = 0; t <= static_cast<float>(n - 1); t += 0.125f) {
            const DoublePair a = rxSpline.evaluate(t), b = uvSpline.evaluate(t);
            EXPECT_TRUE(std::isfinite(a.first) && std::isfinite(a.second)) << t;
            EXPECT_TRUE(std::isfinite(b.first) && std::isfinite(b.second)) << t;
        }
        // Being finite is not enough: the curve must still meet each sample, even where several
        // share a frequency.
        for (std::int64_t i = 0; i < n; ++i)
            EXPECT_NEAR(rxSpline.evaluate(static_cast<float>(i)).first, rx[static_cast<std::size_t>(i)].first,
                        1e-4);
    }
}

// A single sample gives a constant curve, and an empty set gives the origin instead of reading a
// missing element. The plain base class also returns the origin, with defaults of 4 points and 50.
TEST(CubicRX, FewerThanTwoSamples) {
    CubicRX one(1, 50);
    one.createInterpolants(samples({5}, {{2, 3}}));
    EXPECT_EQ(one.evaluate(0), (DoublePair{2, 3}));
    CubicRX none(0, 50);
    none.createInterpolants({});
    EXPECT_EQ(none.evaluate(0), (DoublePair{0, 0}));
    Interpolate base;
    EXPECT_EQ(base.numberOfPoints(), 4);
    EXPECT_EQ(base.z0(), 50);
    EXPECT_EQ(base.evaluate(1), (DoublePair{0, 0}));
}

// Samples of constant resistance r = 1 lie on the circle of centre (0.5, 0), radius 0.5.
std::vector<RXFSample> onResistanceCircle(const std::vector<double>& reactances) {
    std::vector<float> f;
    std::vector<DoublePair> rx;
    for (std::size_t i = 0; i < reactances.size(); ++i) {
        // The frequencies just have to increase; the position on the circle comes from the
        // reactance.
        f.push_back(10 + static_cast<float>(i));
        rx.push_back({1, reactances[i]});
    }
    return samples(f, rx);
}

TEST(CubicUV, FourSamplesOnACircleFollowTheCircleOnTheFirstThreeIntervals) {
    const auto set = onResistanceCircle({-1, -0.3, 0.4, 1.2});
    CubicUV uv(4, 50);
    uv.createInterpolants(set);
    // Four samples bound three intervals, 0 to 2. Index 3 is the last sample, where no interval
    // begins.
    for (std::int64_t i = 0; i < 3; ++i) EXPECT_TRUE(uv.hasArc(i)) << i;
    EXPECT_FALSE(uv.hasArc(3));
    for (const float t : {0.0f, 0.3f, 0.5f, 1.5f, 2.7f}) {
        const DoublePair p = uv.evaluate(t);
        // The distance from the centre (0.5, 0) must equal the radius 0.5 between the samples too,
        // which a spline mapped to this plane would not guarantee.
        EXPECT_NEAR(std::hypot(p.first - 0.5, p.second), 0.5, 1e-4) << t;
    }
    EXPECT_NEAR(uv.evaluate(0).first, set[0].uv.first, 1e-5);
    EXPECT_NEAR(uv.evaluate(0).second, set[0].uv.second, 1e-5);
    EXPECT_NEAR(uv.evaluate(3).first, set[3].uv.first, 1e-5);
    EXPECT_NEAR(uv.evaluate(3).second, set[3].uv.second, 1e-5);
}

TEST(CubicUV, IntervalsWithoutAnArc) {
    struct Case {
        const char* name;
        std::vector<RXFSample> set;
        std::int64_t interval;
    };
    // r varies with x = 0: every point on the real axis of the reflection plane.
    const auto line = samples({1, 2, 3, 4}, {{0.2, 0}, {0.5, 0}, {2, 0}, {5, 0}});
    // On this circle a reactance x sits at an angle that changes as 2 * atan(x / 2). From 0.4 to
    // 0.41 that is about 0.01 rad, well under the limit of 0.1.
    const auto close = onResistanceCircle({0.4, 0.41, 1.2, 2.5});
    const auto three = onResistanceCircle({-1, 0, 1});
    // The first three samples share the circle, but the fourth, a short circuit, maps to (-1, 0),
    // which is 1.5 from the centre instead of 0.5.
    const auto offCircle = samples({1, 2, 3, 4}, {{1, -1}, {1, -0.3}, {1, 0.4}, {0, 0}});
    for (const Case& c :
         {Case{"collinear", line, 0}, Case{"neighbours under 0.1 rad", close, 0},
          Case{"fewer than four samples", three, 0}, Case{"fewer than four samples", three, 1},
          Case{"right neighbour off the circle", offCircle, 0}}) {
        CubicUV uv(static_cast<std::int64_t>(c.set.size()), 50);
        uv.createInterpolants(c.set);
        EXPECT_FALSE(uv.hasArc(c.interval)) << c.name;
        // Without an arc the curve is the mapped spline.
        CubicRX rx(static_cast<std::int64_t>(c.set.size()), 50);
        rx.createInterpolants(c.set);
        // The middle of the interval is used because at its ends an arc and the mapped spline
        // would meet the same samples and could not be told apart.
        const float t = static_cast<float>(c.interval) + 0.5f;
        const DoublePair s = rx.evaluate(t);
        const auto [u, v] = impedanceToReflection(static_cast<float>(s.first), static_cast<float>(s.second));
        EXPECT_NEAR(uv.evaluate(t).first, u, 1e-6) << c.name;
        EXPECT_NEAR(uv.evaluate(t).second, v, 1e-6) << c.name;
    }
}

TEST(FrequencyGap, StepBeyondWhichTheSweepHasAGap) {
    struct Case {
        const char* name;
        std::vector<float> frequencies;
        float gap;
    };
    // The gap is 1.01 times the smallest step, so the single step of 10 in the first case doesn't
    // raise it. If the smallest step is under 0.001, the largest counts instead: 5 * 1.01 = 5.05.
    // With fewer than two samples there is no step, and the result is 0.
    for (const Case& c :
         {Case{"one long step", {1, 2, 3, 4, 14}, 1.01f}, Case{"even steps", {1, 1.5f, 2, 2.5f, 3}, 0.505f},
          Case{"smallest step under 0.001", {1, 1.0005f, 2.0005f, 7.0005f}, 5.05f},
          Case{"one sample", {1}, 0}, Case{"no sample", {}, 0}}) {
        EXPECT_NEAR(Interpolate::frequencyGap(atFrequencies(c.frequencies)), c.gap, 1e-3) << c.name;
    }
}

}  // namespace
}  // namespace kalvor
