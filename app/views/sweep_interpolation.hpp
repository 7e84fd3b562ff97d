#pragma once
// Curves of the impedance views between the computed frequencies of a sweep: the sample
// record both views build, the mapping onto the reflection plane, a natural cubic spline
// of resistance and reactance against frequency (CubicRX), and its reflection-plane form
// (CubicUV) that follows a circle where three neighbouring samples lie on one. The
// frequency gap tells the Smith chart which sample intervals are jumps between bands.
//
// Design: one object per sample count, filled once and evaluated many times; evaluate()
// never allocates. Geometry runs in single precision, the spline coefficients in double.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kalvor {

using DoublePair = std::pair<double, double>;

struct RXFSample {
    DoublePair rx{0, 0};            // r = R / Z0, x = X / Z0
    DoublePair uv{0, 0};            // the same on the reflection plane
    DoublePair viewLocation{0, 0};  // where the dot was last drawn (for picking)
    float frequency = 0;            // MHz
    std::int64_t index = 0;         // position in build order
    std::int64_t frequencyIndex = 0;  // row of the feedpoint table
};

// Reflection coefficient (z - 1) / (z + 1) of z = r + jx, in single precision.
std::pair<float, float> impedanceToReflection(float r, float x);

class Interpolate {
public:
    Interpolate(std::int64_t n, float z0);
    virtual ~Interpolate() = default;

    // Samples sorted by ascending frequency, as many as given at construction.
    virtual void createInterpolants(std::span<const RXFSample> samples);
    // Fractional sample position t: interval trunc(t), place t - trunc(t) within it.
    virtual DoublePair evaluate(float t) const;
    // Frequency step at or above which an interval counts as a gap in the sweep.
    static float frequencyGap(std::span<const RXFSample> samples);

    std::int64_t count() const { return n_; }
    float z0() const { return z0_; }

protected:
    void makeInputs(std::span<const RXFSample> samples, int component);
    void computeCoefficients(int component);
    DoublePair splineValue(float t) const;
    static double& part(DoublePair& p, int component) { return component == 0 ? p.first : p.second; }

    std::int64_t n_;
    std::vector<DoublePair> qa_, qb_, qc_, qd_, center_;
    std::vector<float> x_, y_, h_, l_, u_, z_, radius_, theta_, dTheta_;
    float z0_;
};

// Normalised resistance and reactance along the sweep.
class CubicRX : public Interpolate {
public:
    using Interpolate::Interpolate;
    void createInterpolants(std::span<const RXFSample> samples) override;
    DoublePair evaluate(float t) const override;
};

// Reflection-plane points along the sweep.
class CubicUV : public Interpolate {
public:
    using Interpolate::Interpolate;
    void createInterpolants(std::span<const RXFSample> samples) override;
    DoublePair evaluate(float t) const override;
    bool arcCheck(std::span<const RXFSample> samples, std::int64_t i);
    // Radius of interval i's arc; negative when the interval has none.
    float arcRadius(std::int64_t i) const { return radius_[static_cast<std::size_t>(i)]; }

private:
    bool arcCheckInner(std::span<const RXFSample> samples, std::int64_t i, std::int64_t b, bool checkLeft,
                       bool checkRight);
};

}  // namespace kalvor
