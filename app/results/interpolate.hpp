#pragma once
// Frequency-sweep interpolation shared by the scalar impedance plots and the Smith
// chart: the impedance-plot sample, the mapping onto the reflection plane, a natural
// cubic spline of resistance and reactance against frequency (`CubicRX`), the same
// mapped onto the reflection plane with circular arcs where the samples lie on a circle
// (`CubicUV`), and the frequency step beyond which the Smith chart leaves a gap.
//
// An interpolator is made for one sample count, filled once by createInterpolants with
// samples sorted by ascending frequency, then evaluated at fractional sample positions
// t in [0, n - 1]. Every array is allocated by the constructor, so evaluate never
// allocates (a redraw evaluates each interval dozens of times).
//
// Geometry (arcs, the mapping, the tridiagonal work arrays) runs in single precision,
// the spline coefficients in double. Samples at one frequency (runs accumulated at the
// same frequency) get the floored interval width everywhere in the elimination, so the
// spline stays finite; anything non-finite that still comes out of evaluate is for the
// caller to skip (the drawing facade breaks a path at a non-finite point).

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kalvor {

using DoublePair = std::pair<double, double>;

struct RXFSample {
    DoublePair rx{0, 0};            // r = R / Z0, x = X / Z0
    DoublePair uv{0, 0};            // impedanceToReflection(r, x)
    DoublePair viewLocation{0, 0};  // where the views last drew the sample's dot
    float frequency = 0;            // MHz
    std::int64_t index = 0;
    std::int64_t frequencyIndex = 0;
};

// The reflection coefficient (z - 1) / (z + 1) of z = r + jx, in single precision.
std::pair<float, float> impedanceToReflection(float r, float x);

class Interpolate {
  public:
    Interpolate();  // 4 samples, Z0 50
    Interpolate(std::int64_t numberOfPoints, float z0);
    virtual ~Interpolate() = default;

    std::int64_t numberOfPoints() const { return n_; }
    std::int64_t count() const { return n_; }
    float z0() const { return z0_; }

    // Spline coefficients of component 0 (r), then component 1 (x). Uses the first n
    // samples (fewer if fewer are given).
    virtual void createInterpolants(std::span<const RXFSample> samples);
    // (0, 0) here; the subclasses return their curve at position t.
    virtual DoublePair evaluate(float t) const;

    // The frequency step (MHz) at or beyond which an interval is a gap in the sweep.
    static float frequencyGap(std::span<const RXFSample> samples);

    void makeInputs(std::span<const RXFSample> samples, int component);
    void computeCoefficients(std::span<const RXFSample> samples, int component);

  protected:
    // The spline at t: ((d s + c) s + b) s + a per component, s the frequency offset.
    DoublePair splineAt(float t) const;
    std::int64_t usedPoints() const { return used_; }
    static double& part(DoublePair& p, int component) { return component == 0 ? p.first : p.second; }
    static double part(const DoublePair& p, int component) { return component == 0 ? p.first : p.second; }

    std::int64_t n_;
    std::int64_t used_ = 0;
    std::vector<DoublePair> qa_, qb_, qc_, qd_, center_;
    std::vector<float> x_, y_, h_, l_, u_, z_, radius_, theta_, dTheta_;
    float z0_;
};

class CubicRX : public Interpolate {
  public:
    using Interpolate::Interpolate;
    void createInterpolants(std::span<const RXFSample> samples) override;
    DoublePair evaluate(float t) const override;  // (r, x)
};

class CubicUV : public Interpolate {
  public:
    using Interpolate::Interpolate;
    void createInterpolants(std::span<const RXFSample> samples) override;
    DoublePair evaluate(float t) const override;  // (u, v)

    // Whether interval i gets an arc (and its centre, radius, start angle and sweep).
    bool arcCheck(std::span<const RXFSample> samples, std::int64_t i);
    bool arcCheckInner(std::span<const RXFSample> samples, std::int64_t i, std::int64_t b, bool checkLeft,
                       bool checkRight);
    bool hasArc(std::int64_t i) const { return arcRadius(i) >= 0; }
    // Radius of interval i's arc; negative when the interval has none.
    float arcRadius(std::int64_t i) const {
        return i >= 0 && i < n_ ? radius_[static_cast<std::size_t>(i)] : -1.0f;
    }
};

}  // namespace kalvor
