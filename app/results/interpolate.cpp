// Natural cubic splines and reflection-plane arcs of a frequency sweep (see interpolate.hpp).
#include "results/interpolate.hpp"

#include <algorithm>
#include <cmath>

namespace kalvor {

namespace {

// Fits curves through the samples of a frequency sweep and evaluates them at fractional sample
// positions. createInterpolants must run first: it fills the spline coefficients for both
// components and, in CubicUV, tries to fit a circular arc to each interval. Evaluation then only
// reads those arrays, picking the interval from the whole part of t. CubicUV follows the arc where
// one was accepted and otherwise maps the spline's value onto the reflection plane.
constexpr float kMinimumWidth = 1e-4f;      // MHz; samples closer than this share one
constexpr float kTwoPiSingle = 6.2831852f;  // the sweep wrap, slightly below 2 pi
constexpr float kMinimumSweep = 0.1f;       // radians between neighbours on an arc
constexpr float kMinimumTurn = 0.001f;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// The denominator is |z + 1| squared, expanded as g + 2r + 1. For r = 0, x = 1 it is 2 and the
// result is (0, 1); for r = -1, x = 0 it is zero and the result is not finite.
std::pair<float, float> impedanceToReflection(float r, float x) {
    const float g = r * r + x * x;
    const float d = g + 2 * r + 1;
    return {(g - 1) / d, 2 * x / d};
}

Interpolate::Interpolate() : Interpolate(4, 50) {}

// A negative count is treated as zero. The arrays keep this size, and later calls use at most n_
// samples.
Interpolate::Interpolate(std::int64_t numberOfPoints, float z0)
    : n_(std::max<std::int64_t>(0, numberOfPoints)), z0_(z0) {
    const std::size_t size = at(n_);
    for (auto* v : {&qa_, &qb_, &qc_, &qd_, &center_}) v->assign(size, DoublePair{0, 0});
    for (auto* v : {&x_, &y_, &h_, &l_, &u_, &z_, &radius_, &theta_, &dTheta_}) v->assign(size, 0.0f);
    // A negative radius marks an interval without an arc.
    std::fill(radius_.begin(), radius_.end(), -1.0f);
}

void Interpolate::makeInputs(std::span<const RXFSample> samples, int component) {
    used_ = std::min<std::int64_t>(n_, static_cast<std::int64_t>(samples.size()));
    for (std::int64_t i = 0; i < used_; ++i) {
        // The sample values themselves are the constant terms of the spline, so they are stored
        // straight into qa_.
        part(qa_[at(i)], component) = part(samples[at(i)].rx, component);
        x_[at(i)] = samples[at(i)].frequency;
    }
}

// Solves the tridiagonal system for the quadratic terms by forward elimination and back
// substitution, then derives the other terms from them. With two samples the result is a straight
// line; with one, only the constant is used.
void Interpolate::computeCoefficients(std::span<const RXFSample> samples, int component) {
    makeInputs(samples, component);
    const std::int64_t n = used_;
    if (n < 1) return;
    auto a = [&](std::int64_t i) { return part(qa_[at(i)], component); };
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        const double width = static_cast<double>(x_[at(i + 1)]) - x_[at(i)];
        // Also catches a falling frequency, whose width would be negative.
        h_[at(i)] = width < kMinimumWidth ? kMinimumWidth : static_cast<float>(width);
    }
    // Right-hand side: three times the change in slope at each inner sample. Values 0, 1, 0 at
    // unit spacing give 3 * (-1 - 1) = -6.
    for (std::int64_t i = 1; i + 1 < n; ++i)
        y_[at(i)] =
            static_cast<float>(3.0 * ((a(i + 1) - a(i)) / h_[at(i)] - (a(i) - a(i - 1)) / h_[at(i - 1)]));
    // This first row, with its counterpart at the last sample, sets the quadratic term to zero at
    // the ends, which is the natural spline condition.
    l_[0] = 1;
    u_[0] = 0;
    z_[0] = 0;
    for (std::int64_t i = 1; i + 1 < n; ++i) {
        // The diagonal is built from the floored widths: with the raw frequency
        // difference, three samples at one frequency give a zero pivot and NaN
        // coefficients. Wherever no width is floored the two agree.
        l_[at(i)] = 2 * (h_[at(i - 1)] + h_[at(i)]) - h_[at(i - 1)] * u_[at(i - 1)];
        u_[at(i)] = h_[at(i)] / l_[at(i)];
        z_[at(i)] = (y_[at(i)] - h_[at(i - 1)] * z_[at(i - 1)]) / l_[at(i)];
    }
    l_[at(n - 1)] = 1;
    z_[at(n - 1)] = 0;
    part(qc_[at(n - 1)], component) = 0;
    // Runs backward because each c needs the one to its right. In the 0, 1, 0 example the inner c
    // is -6 / 4 = -1.5, so the first interval has b = 1.5 and d = -0.5 and reaches 1 at its end.
    for (std::int64_t j = n - 2; j >= 0; --j) {
        const double h = h_[at(j)];
        const double cNext = part(qc_[at(j + 1)], component);
        const double c = z_[at(j)] - u_[at(j)] * cNext;
        part(qc_[at(j)], component) = c;
        part(qb_[at(j)], component) = (a(j + 1) - a(j)) / h - h * (cNext + 2 * c) / 3;
        part(qd_[at(j)], component) = (cNext - c) / (3 * h);
    }
}

// The components share the work arrays, so one must be finished before the next begins.
void Interpolate::createInterpolants(std::span<const RXFSample> samples) {
    computeCoefficients(samples, 0);
    computeCoefficients(samples, 1);
}

DoublePair Interpolate::evaluate(float) const { return {0, 0}; }

DoublePair Interpolate::splineAt(float t) const {
    const std::int64_t n = used_;
    if (n < 1) return {0, 0};
    if (n == 1) return qa_[0];
    if (!(t > 0)) t = 0;  // also a NaN position
    // The comparison comes before the cast, so a huge t never reaches the integer conversion. A t
    // of 2.25 gives interval 2 and f = 0.25.
    std::int64_t i = t >= static_cast<float>(n - 1) ? n - 1 : static_cast<std::int64_t>(t);
    double f = static_cast<double>(t) - static_cast<double>(i);
    if (i >= n - 1) {  // at or beyond the last sample: the end of the last interval
        i = n - 2;
        f = 1;
    }
    // Uses the stored width, floored or not, because the coefficients were built with it;
    // otherwise f = 1 would miss the next sample.
    const double s = f * h_[at(i)];
    auto component = [&](int k) {
        return ((part(qd_[at(i)], k) * s + part(qc_[at(i)], k)) * s + part(qb_[at(i)], k)) * s +
               part(qa_[at(i)], k);
    };
    return {component(0), component(1)};
}

void CubicRX::createInterpolants(std::span<const RXFSample> samples) {
    Interpolate::createInterpolants(samples);
}

DoublePair CubicRX::evaluate(float t) const { return splineAt(t); }

void CubicUV::createInterpolants(std::span<const RXFSample> samples) {
    Interpolate::createInterpolants(samples);
    // Runs after the spline is built, since arcCheck relies on used_. A check can fail after it
    // has already stored a radius, so the marker is put back here; slots past the used samples get
    // it too.
    for (std::int64_t i = 0; i < n_; ++i)
        if (!arcCheck(samples, i)) radius_[at(i)] = -1;
}

bool CubicUV::arcCheck(std::span<const RXFSample> samples, std::int64_t i) {
    const std::int64_t n = used_;
    if (n < 4 || i < 0 || i >= n - 1) return false;
    // First of the three samples that define the circle, held back near the end: with 6 samples,
    // interval 4 uses 3, 4 and 5. As n is at least 4, at least one outside neighbour is always
    // there to test the circle.
    const std::int64_t b = std::min(i, n - 3);
    return arcCheckInner(samples, i, b, b > 0, b + 3 < n);
}

bool CubicUV::arcCheckInner(std::span<const RXFSample> samples, std::int64_t i, std::int64_t b,
                            bool checkLeft, bool checkRight) {
    auto point = [&](std::int64_t k) {
        const DoublePair& uv = samples[at(k)].uv;
        return std::pair<float, float>{static_cast<float>(uv.first), static_cast<float>(uv.second)};
    };
    const auto [x0, y0] = point(b);
    const auto [x1, y1] = point(b + 1);
    const auto [x2, y2] = point(b + 2);
    const float D = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1);
    if (D == 0) return false;  // collinear
    const float s0 = x0 * x0 + y0 * y0, s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2;
    // Centre of the circle through the three points. D is twice their signed area, so it is zero
    // when they lie on a line.
    const float cx = (s0 * (y1 - y2) + s1 * (y2 - y0) + s2 * (y0 - y1)) / (2 * D);
    const float cy = (s0 * (x2 - x1) + s1 * (x0 - x2) + s2 * (x1 - x0)) / (2 * D);
    center_[at(i)] = {cx, cy};
    const float E = s0 * (x1 * y2 - x2 * y1) + s1 * (x2 * y0 - x0 * y2) + s2 * (x0 * y1 - x1 * y0);
    const float R2 = cx * cx + cy * cy + E / D;
    // Written as a negation so that NaN is rejected as well.
    if (!(R2 > 0)) return false;
    const float R = std::sqrt(R2);
    radius_[at(i)] = R;
    // A neighbour may miss the circle by about 35 percent of the radius; for R = 1 the limit is
    // 0.35035.
    const float tolerance = (R + 0.001f) * 0.35f;
    auto offCircle = [&](std::int64_t k) {
        const auto [xk, yk] = point(k);
        return std::fabs(std::hypot(xk - cx, yk - cy) - R) > tolerance;
    };
    if (checkLeft && offCircle(b - 1)) return false;
    if (checkRight && offCircle(b + 3)) return false;
    const auto [ui, vi] = point(i);
    const auto [uj, vj] = point(i + 1);
    const float theta0 = std::atan2(vi - cy, ui - cx);
    theta_[at(i)] = theta0;
    float sweep = std::atan2(vj - cy, uj - cx) - theta0;
    if (std::fabs(sweep) < kMinimumSweep) return false;
    // Cross product of the two chords: positive when the samples turn counterclockwise. Nearly
    // straight triples are left to the spline.
    const float turn = (x1 - x0) * (y2 - y1) - (y1 - y0) * (x2 - x1);
    if (std::fabs(turn) < kMinimumTurn) return false;
    // Makes the arc run the way the samples do. From angle 3.0 to -3.0 the raw sweep is -6.0; with
    // a counterclockwise turn it becomes about 0.283.
    if (turn < 0 && sweep > 0) sweep -= kTwoPiSingle;
    if (turn >= 0 && sweep < 0) sweep += kTwoPiSingle;
    if (sweep > kTwoPiSingle)
        sweep -= kTwoPiSingle;
    else if (sweep < -kTwoPiSingle)
        sweep += kTwoPiSingle;
    dTheta_[at(i)] = sweep;
    return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(R);
}

DoublePair CubicUV::evaluate(float t) const {
    if (!(t > 0)) t = 0;
    const std::int64_t i = used_ > 0 ? std::min(static_cast<std::int64_t>(t), used_ - 1) : 0;
    // The last sample starts no interval and so has no arc; there the spline branch returns the
    // end of the curve.
    if (used_ > 0 && radius_[at(i)] >= 0) {
        const float f = t - static_cast<float>(i);
        const float phi = f * dTheta_[at(i)] + theta_[at(i)];
        const double r = radius_[at(i)];
        return {center_[at(i)].first + r * std::cos(phi), center_[at(i)].second + r * std::sin(phi)};
    }
    const DoublePair rx = splineAt(t);
    const auto [u, v] = impedanceToReflection(static_cast<float>(rx.first), static_cast<float>(rx.second));
    return {u, v};
}

float Interpolate::frequencyGap(std::span<const RXFSample> samples) {
    const std::size_t n = samples.size();
    if (n < 2) return 0;
    float sum = 0, smallest = 1e12f, largest = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float step = samples[k + 1].frequency - samples[k].frequency;
        sum += step;
        smallest = std::min(smallest, step);
        largest = std::max(largest, step);
    }
    // Steps of similar size, or nearly repeated frequencies, put the limit just above the largest
    // step, so no interval counts as a gap. Testing smallest first also avoids dividing by zero.
    if (smallest < 0.001f || largest / smallest < 3) return 1.01f * largest;
    const float mean = sum / static_cast<float>(n - 1);
    float below = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float step = samples[k + 1].frequency - samples[k].frequency;
        // For uneven sweeps the limit sits just above the largest step below the mean. Steps 1, 1,
        // 1, 10 have mean 3.25, so the limit is 1.01 and only the step of 10 is a gap.
        if (step < mean) below = std::max(below, step);
    }
    return 1.01f * below;
}

}  // namespace kalvor
