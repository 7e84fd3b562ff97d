// Natural cubic spline, reflection-plane arcs and the sweep's gap step (see
// sweep_interpolation.hpp).
#include "views/sweep_interpolation.hpp"

#include <algorithm>
#include <cmath>

namespace kalvor {

namespace {

constexpr float kTwoPiShort = 6.2831852f;  // slightly below 2 pi, kept so sweeps match

// The index must not be negative, since the cast would turn it into a huge one.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// Multiplying by the conjugate of z + 1 leaves the real denominator (r + 1)^2 + x^2, which is g +
// 2r + 1. A matched load r = 1, x = 0 gives (0, 0), and r = 0, x = 1 gives (0, 1). The denominator
// is zero only at r = -1, x = 0.
std::pair<float, float> impedanceToReflection(float r, float x) {
    const float g = r * r + x * x;
    const float d = g + 2 * r + 1;
    return {(g - 1) / d, 2 * x / d};
}

// A negative count is taken as zero. The arrays get their full size here and are only overwritten
// afterwards.
Interpolate::Interpolate(std::int64_t n, float z0) : n_(std::max<std::int64_t>(n, 0)), z0_(z0) {
    const std::size_t size = at(n_);
    for (auto* v : {&qa_, &qb_, &qc_, &qd_, &center_}) v->assign(size, DoublePair{0, 0});
    for (auto* v : {&x_, &y_, &h_, &l_, &u_, &z_, &radius_, &theta_, &dTheta_}) v->assign(size, 0.0f);
}

// With fewer samples than n_, the entries beyond them keep their earlier values.
void Interpolate::makeInputs(std::span<const RXFSample> samples, int component) {
    const std::int64_t n = std::min<std::int64_t>(n_, static_cast<std::int64_t>(samples.size()));
    for (std::int64_t i = 0; i < n; ++i) {
        const RXFSample& s = samples[at(i)];
        part(qa_[at(i)], component) = component == 0 ? s.rx.first : s.rx.second;
        x_[at(i)] = s.frequency;
    }
}

// Solves the tridiagonal system of the natural spline by one forward and one backward pass. On
// interval i the curve is a + b s + c s^2 + d s^3, with s the frequency distance from sample i.
void Interpolate::computeCoefficients(int component) {
    const std::int64_t n = n_;
    if (n < 2) {
        if (n == 1) {
            l_[0] = 1;
            z_[0] = 0;
            part(qc_[0], component) = 0;
        }
        return;
    }
    const auto a = [&](std::int64_t i) { return part(qa_[at(i)], component); };
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        const float w = x_[at(i + 1)] - x_[at(i)];
        // Neighbours at the same frequency get a width of 1e-4, so that the slopes divided by h_
        // do not divide by zero.
        h_[at(i)] = static_cast<double>(w) < 1e-4 ? 1e-4f : w;
    }
    // The right-hand side is three times the change of slope at each inner sample. For values 0,
    // 1, 0 at frequencies 0, 1, 2 it is 3 * (-1 - 1) = -6.
    for (std::int64_t i = 1; i + 1 < n; ++i)
        y_[at(i)] = static_cast<float>(3.0 * ((a(i + 1) - a(i)) / h_[at(i)] - (a(i) - a(i - 1)) / h_[at(i - 1)]));
    // These values make c zero at the first sample, the natural end condition; the last sample
    // gets its zero after the loop.
    l_[0] = 1;
    u_[0] = 0;
    z_[0] = 0;
    // Continuing the example, l = 2 * 2 - 0 = 4, u = 0.25 and z = -6 / 4 = -1.5.
    for (std::int64_t i = 1; i + 1 < n; ++i) {
        l_[at(i)] = 2 * (x_[at(i + 1)] - x_[at(i - 1)]) - h_[at(i - 1)] * u_[at(i - 1)];
        u_[at(i)] = h_[at(i)] / l_[at(i)];
        z_[at(i)] = (y_[at(i)] - h_[at(i - 1)] * z_[at(i - 1)]) / l_[at(i)];
    }
    l_[at(n - 1)] = 1;
    z_[at(n - 1)] = 0;
    part(qc_[at(n - 1)], component) = 0;
    // Runs downwards because each c needs the one after it, and b and d need both. In the example
    // c[1] = -1.5, then b[0] = 1 + 0.5 = 1.5 and d[0] = -0.5, so the first interval ends at 1.5 -
    // 0.5 = 1, the middle sample.
    for (std::int64_t j = n - 2; j >= 0; --j) {
        const double h = h_[at(j)];
        double& c = part(qc_[at(j)], component);
        const double cNext = part(qc_[at(j + 1)], component);
        c = static_cast<double>(z_[at(j)]) - static_cast<double>(u_[at(j)]) * cNext;
        part(qb_[at(j)], component) = (a(j + 1) - a(j)) / h - h * (cNext + 2 * c) / 3;
        part(qd_[at(j)], component) = (cNext - c) / (3 * h);
    }
}

void Interpolate::createInterpolants(std::span<const RXFSample> samples) {
    // The second pass overwrites the work arrays of the first. Only the q arrays keep both
    // components; x_ and h_ come out the same in both passes, so splineValue can use h_ for
    // either.
    for (int component = 0; component < 2; ++component) {
        makeInputs(samples, component);
        computeCoefficients(component);
    }
}

DoublePair Interpolate::evaluate(float) const { return {0, 0}; }

DoublePair Interpolate::splineValue(float t) const {
    if (n_ < 1) return {0, 0};
    if (n_ == 1) return qa_[0];
    std::int64_t i = std::isfinite(t) ? static_cast<std::int64_t>(std::trunc(std::max(t, 0.0f))) : 0;
    float f = t - static_cast<float>(i);
    // At or past the last sample the end of the last interval is used: with five samples, t = 4
    // becomes i = 3, f = 1.
    if (i >= n_ - 1) {
        i = n_ - 2;
        f = 1;
    }
    // The polynomial runs in frequency units, so the fraction is scaled by the interval's width.
    const double s = static_cast<double>(f) * h_[at(i)];
    const auto value = [&](int c) {
        const DoublePair& a = qa_[at(i)];
        const DoublePair& b = qb_[at(i)];
        const DoublePair& cc = qc_[at(i)];
        const DoublePair& d = qd_[at(i)];
        const auto p = [c](const DoublePair& q) { return c == 0 ? q.first : q.second; };
        return ((p(d) * s + p(cc)) * s + p(b)) * s + p(a);
    };
    return {value(0), value(1)};
}

// For steps of 1, 1, 1 and 17 MHz the mean is 5, the largest step below it is 1, and the result is
// 1.01, so only the 17 MHz step counts as a gap.
float Interpolate::frequencyGap(std::span<const RXFSample> samples) {
    const std::size_t n = samples.size();
    if (n < 2) return 0;
    float sum = 0, smallest = 1e12f, largest = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float s = samples[k + 1].frequency - samples[k].frequency;
        sum += s;
        smallest = std::min(smallest, s);
        largest = std::max(largest, s);
    }
    // Nearly even steps, or a step close to zero, give a threshold just above the largest step, so
    // no interval is a gap. Testing the smallest step first also keeps the ratio from dividing by
    // zero.
    if (smallest < 0.001f || largest / smallest < 3) return 1.01f * largest;
    const float mean = sum / static_cast<float>(n - 1);
    float g = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float s = samples[k + 1].frequency - samples[k].frequency;
        if (s < mean) g = std::max(g, s);
    }
    return 1.01f * g;
}

void CubicRX::createInterpolants(std::span<const RXFSample> samples) { Interpolate::createInterpolants(samples); }

DoublePair CubicRX::evaluate(float t) const { return splineValue(t); }

// The spline is built for every interval, since evaluate() falls back on it. arcCheckInner stores
// a radius before its last tests, so a refused interval must have it overwritten with -1 here.
void CubicUV::createInterpolants(std::span<const RXFSample> samples) {
    Interpolate::createInterpolants(samples);
    for (std::int64_t i = 0; i < n_; ++i)
        if (!arcCheck(samples, i)) radius_[at(i)] = -1;
}

// Interval i takes its circle from samples b to b + 2, shifted back at the end of the sweep so
// that they exist. With five samples, interval 3 uses samples 2, 3, 4 and checks sample 1;
// interval 1 uses 1, 2, 3 and checks 0 and 4.
bool CubicUV::arcCheck(std::span<const RXFSample> samples, std::int64_t i) {
    const std::int64_t n = std::min<std::int64_t>(n_, static_cast<std::int64_t>(samples.size()));
    if (n < 4 || i >= n - 1) return false;
    const std::int64_t b = std::min(i, n - 3);
    return arcCheckInner(samples, i, b, b > 0, b + 3 < n);
}

bool CubicUV::arcCheckInner(std::span<const RXFSample> samples, std::int64_t i, std::int64_t b, bool checkLeft,
                            bool checkRight) {
    const auto point = [&](std::int64_t k) {
        const DoublePair& uv = samples[at(k)].uv;
        return std::pair<float, float>{static_cast<float>(uv.first), static_cast<float>(uv.second)};
    };
    const auto [x0, y0] = point(b);
    const auto [x1, y1] = point(b + 1);
    const auto [x2, y2] = point(b + 2);
    const float D = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1);
    // D is twice the signed area of the triangle; at zero the points lie on a line or coincide and
    // no circle exists.
    if (D == 0) return false;
    const float s0 = x0 * x0 + y0 * y0, s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2;
    const float cx = (s0 * (y1 - y2) + s1 * (y2 - y0) + s2 * (y0 - y1)) / (2 * D);
    const float cy = (s0 * (x2 - x1) + s1 * (x0 - x2) + s2 * (x1 - x0)) / (2 * D);
    center_[at(i)] = {cx, cy};
    const float E = s0 * (x1 * y2 - x2 * y1) + s1 * (x2 * y0 - x0 * y2) + s2 * (x0 * y1 - x1 * y0);
    const float r2 = cx * cx + cy * cy + E / D;
    // Written as a negation so that NaN is refused too.
    if (!(r2 > 0)) return false;
    const float R = std::sqrt(r2);
    radius_[at(i)] = R;
    // The outer neighbours may be off the circle by about 35 percent of its radius: 0.35035 for R
    // = 1.
    const float tolerance = (R + 0.001f) * 0.35f;
    const auto offCircle = [&](std::int64_t k) {
        const auto [px, py] = point(k);
        return std::fabs(std::hypot(px - cx, py - cy) - R) > tolerance;
    };
    if (checkLeft && offCircle(b - 1)) return false;
    if (checkRight && offCircle(b + 3)) return false;
    const auto [ui, vi] = point(i);
    const auto [un, vn] = point(i + 1);
    const float theta0 = std::atan2(vi - cy, ui - cx);
    theta_[at(i)] = theta0;
    float delta = std::atan2(vn - cy, un - cx) - theta0;
    if (std::fabs(delta) < 0.1f) return false;
    // The cross product of the two steps tells the direction of travel, positive for
    // counterclockwise.
    const float turn = (x1 - x0) * (y2 - y1) - (y1 - y0) * (x2 - x1);
    if (std::fabs(turn) < 0.001f) return false;
    // Makes the sweep go the way the samples turn. From angle 3 to angle -3 the raw difference is
    // -6; with a counterclockwise turn it becomes about 0.283, the short way across the cut of
    // atan2.
    if (turn < 0 && delta > 0) delta -= kTwoPiShort;
    if (turn >= 0 && delta < 0) delta += kTwoPiShort;
    if (delta > kTwoPiShort)
        delta -= kTwoPiShort;
    else if (delta < -kTwoPiShort)
        delta += kTwoPiShort;
    dTheta_[at(i)] = delta;
    return true;
}

DoublePair CubicUV::evaluate(float t) const {
    if (n_ < 1) return {0, 0};
    std::int64_t i = std::isfinite(t) ? static_cast<std::int64_t>(std::trunc(std::max(t, 0.0f))) : 0;
    // The last index never has an arc, so t at the end of the sweep reaches splineValue, which
    // does its own clamping.
    i = std::min(i, n_ - 1);
    const float f = t - static_cast<float>(i);
    if (radius_[at(i)] >= 0) {
        const float phi = f * dTheta_[at(i)] + theta_[at(i)];
        const DoublePair& c = center_[at(i)];
        return {c.first + radius_[at(i)] * std::cos(phi), c.second + radius_[at(i)] * std::sin(phi)};
    }
    // Without an arc, r and x are interpolated first and the result is then mapped onto the plane.
    const DoublePair rx = splineValue(t);
    const auto [u, v] = impedanceToReflection(static_cast<float>(rx.first), static_cast<float>(rx.second));
    return {u, v};
}

}  // namespace kalvor
