// Smith chart grid, curves, dots, clicks and caption strip (see smith_chart.hpp).
#include "views/smith_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "views/pattern_colors.hpp"

namespace kalvor {

namespace {

// Turns normalised impedances into points of the reflection plane and draws them over an impedance
// grid, with a separate strip for the selected value. draw() sets the frame's state (screen flag,
// centre, scales), drawSmithChart() paints grid, reference discs, curves and dots in that order,
// and the selection is then handed to the strip, which keeps it for its own draw().
// mouseDownInner() undoes the transform left by the last draw(), so clicks need a chart already
// drawn. It writes the picked sample to the context's selection cache, where the next draw() finds
// it.
constexpr float kFullCircle = 6.283185f;
constexpr float kThin = 0.18f, kThick = 0.65f;
const platform::Color kBlack{0, 0, 0, 1};
const platform::Color kWhite{1, 1, 1, 1};
// Fonts named by the chart that the machine lacks come out in this one.
constexpr const char* kChartFont = "DejaVu Sans";

// A range of r or x with its line spacing. Counted from the start of a block, every `thickEvery`th
// line is thick: with step 0.01 and 5, those are 0.05, 0.10, 0.15 and 0.20.
struct GridRegion {
    float from, to, step;
    int thickEvery;
};
// Each range starts where the one before ends, as drawBlock() leaves out a block's starting line.
// Steps widen with the value because the circles crowd together towards the right end of the
// chart.
constexpr std::array<GridRegion, 8> kRegions{{{0, 0.2f, 0.01f, 5},
                                              {0.2f, 0.5f, 0.02f, 5},
                                              {0.5f, 1, 0.05f, 2},
                                              {1, 2, 0.1f, 2},
                                              {2, 5, 0.2f, 5},
                                              {5, 10, 1, 5},
                                              {10, 20, 2, 5},
                                              {20, 50, 10, 5}}};

// `at` lies a little off the value named by the text (10 at 9.97), so the label sits beside its
// grid line.
struct Label {
    const char* text;
    float at;
};
constexpr std::array<Label, 6> kResistanceLabels{
    {{"10", 9.97f}, {"5.0", 4.98f}, {"2.0", 1.98f}, {"1.0", 0.98f}, {" 0.5", 0.49f}, {" 0.2", 0.19f}}};
constexpr std::array<Label, 6> kReactanceLabels{
    {{"   0", 0.02f}, {"0.2", 0.195f}, {"0.5", 0.495f}, {" 1.0", 0.99f}, {" 2.0", 1.99f}, {" 5.0", 4.98f}}};
constexpr std::array<Label, 5> kNegativeReactanceLabels{
    {{"-0.2", -0.195f}, {"-0.5", -0.495f}, {"-1.0", -0.995f}, {"-2.0", -1.995f}, {"-5.0", -4.995f}}};

// Takes centre and radius in reflection units, where the rim has radius 1, and scales them to
// chart units. The angles stay in radians.
void strokeChartArc(platform::PDFConsumer& g, float cx, float cy, float radius, float t0, float t1) {
    g.newpath();
    g.arc(cx * 200, cy * 200, radius * 200, t0, t1);
    g.stroke();
}

void drawResistanceArc(platform::PDFConsumer& g, float r, float x0, float x1) {
    strokeChartArc(g, r / (r + 1), 0, 1 / (r + 1), resistanceArcAngle(r, x0), resistanceArcAngle(r, x1));
}

// x must not be zero, since the circle's centre and radius come from 1/x. The x = 0 line is drawn
// as a straight stroke in drawRX().
void drawReactanceArc(platform::PDFConsumer& g, float x, float r0, float r1) {
    strokeChartArc(g, 1, 1 / x, std::fabs(1 / x), reactanceArcAngle(r0, x), reactanceArcAngle(r1, x));
}

// Relies on the caller's quarter turn: in that frame (0, -200u) lands on the horizontal axis at
// 200u, with the text running upwards. For r = 9.97, u is about 0.818, so the label starts near
// 163.5.
void drawResistanceLabel(platform::PDFConsumer& g, const char* text, float r) {
    const auto [u, v] = impedanceToReflection(r, 0);
    g.save();
    g.show(text, 0, -200 * u);
    g.restore();
}

// With zero resistance the reflection has length 1, so (u, v) is a pure direction and `radius` is
// the distance from the centre. For x = 1 and radius 186 the text starts at (0, 186).
void drawReactanceLabel(platform::PDFConsumer& g, const char* text, float x, float radius, float turn) {
    const auto [u, v] = impedanceToReflection(0, x);
    g.save();
    g.translate(radius * u, radius * v);
    g.rotate(std::atan2(v, u) + turn);
    g.show(text, 0, 0);
    g.restore();
}

bool finitePoint(const DoublePair& p) { return std::isfinite(p.first) && std::isfinite(p.second); }

}  // namespace

// The angle is seen from the centre of the constant-r circle, not from the chart's origin. For r =
// 1, x = 1 the reflection is (0.2, 0.4) and the centre (0.5, 0), giving atan2(0.4, -0.3), about
// 2.21.
float resistanceArcAngle(float r, float x) {
    const auto [u, v] = impedanceToReflection(r, x);
    return std::atan2(v, u - r / (1 + r));
}

// Same idea about the centre (1, 1/x). For r = 1, x = 1 this is atan2(-0.6, -0.8).
float reactanceArcAngle(float r, float x) {
    const auto [u, v] = impedanceToReflection(r, x);
    return std::atan2(v - 1 / x, u - 1);
}

SmithChartView::SmithChartView() = default;

// Off screen, thin lines are made fainter: width 0.18 gives about 0.26, 0.65 about 0.81, and 1
// would give 1.2 and is clamped to 1.
float SmithChartView::adjustedAlpha() const {
    if (isScreen_) return 1;
    return std::clamp(1.2f * std::pow(currentLinewidth_, 0.9f), 0.0f, 1.0f);
}

// Alpha depends on the width, so off screen the remembered colour is sent again. `current_` and
// `currentLinewidth_` are members and are not brought back by g.restore().
void SmithChartView::setLineWidth(platform::PDFConsumer& g, float width) {
    currentLinewidth_ = width;
    g.setlinewidth(width);
    if (!isScreen_) g.setRGBColor(current_.r, current_.g, current_.b, adjustedAlpha());
}

void SmithChartView::setColor(platform::PDFConsumer& g, float r, float gr, float b) {
    current_ = {r, gr, b, 1};
    if (isScreen_)
        g.setRGBColor(r, gr, b);
    else
        g.setRGBColor(r, gr, b, adjustedAlpha());
}

void SmithChartView::draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen) {
    isScreen_ = isScreen;
    setupFeedpointMenu();
    updateFeedpointFromOutputContext();
    DataView::makeOpticalScale(bounds);
    donutHoleColor_ = kWhite;
    centerX_ = bounds.x + bounds.width / 2;
    centerY_ = bounds.y + bounds.height / 2;
    g.save();
    g.setRGB(kWhite);
    g.newpath();
    g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
    g.fill();
    g.save();
    g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
    g.clip();
    g.translate(centerX_, centerY_);
    // A shorter side of 480 gives scale 1, so the circle of diameter 400 fills five sixths of it
    // and leaves room around the rim.
    geometricScale_ = std::min(bounds.width, bounds.height) * 90 / 72 / 600;
    // Divides the chart scale out again, so a font size multiplied by this comes out at the
    // optical scale once g.scale() applies. makeOpticalScale() must have run before.
    adjustedScale_ = opticalScale_ / geometricScale_;
    g.scale(geometricScale_);
    drawSmithChart(g);
    g.restore();
    g.restore();
    // Paints nothing here; it only passes the selection to the strip.
    drawFeedpointCaptions();
}

void SmithChartView::drawSmithChart(platform::PDFConsumer& g) {
    g.save();
    g.save();
    setColor(g, 1, 0, 0);
    drawRX(g);
    drawCaptions(g);
    g.restore();
    setLineWidth(g, 1);

    const FeedpointTableRow& ref = referenceRow();
    for (std::int64_t k = 0; k < ref.feedpoints; ++k) {
        const auto [u, v] =
            impedanceToReflection(ref.zr[static_cast<std::size_t>(k)], ref.zx[static_cast<std::size_t>(k)]);
        // The large light disc goes first, so the small dark one stays visible as its centre.
        for (const auto& [radius, color] : {std::pair{6.5f, refColor_}, std::pair{1.5f, refCenterColor_}}) {
            g.setFillColor(color);
            g.newpath();
            g.arc(200 * u, 200 * v, radius, 0, kFullCircle);
            g.fill();
        }
    }

    if (numberOfFrequencies() > 0 && context() != nullptr) {
        const std::int64_t menuFeedpoint = selectedFeedpointFromMenu();
        const std::int64_t first = showAll_ ? 0 : menuFeedpoint;
        const std::int64_t last = showAll_ ? numberOfFeedpoints() - 1 : menuFeedpoint;
        const FeedpointCacheEntry selected = *context()->selectedFeedpointCache();
        // A menu selection of -1 gives the range 0 to -1, so nothing is drawn. With all shown,
        // indices stop at 63.
        for (std::int64_t j = std::max<std::int64_t>(first, 0); j <= std::min<std::int64_t>(last, 63); ++j) {
            setColor(g, PatternColors::sharedInstance().color(j));
            std::vector<RXFSample>& samples = buildSamples(j);
            // The curve goes down before the dots, so they stay on top of it.
            if (samples.size() >= 4 && doInterpolate()) drawCurve(g, samples);
            for (RXFSample& s : samples) {
                // Kept in chart units, the same units to which mouseDownInner() converts a click
                // before searching the samples.
                s.viewLocation = {200 * s.uv.first, 200 * s.uv.second};
                const auto x = static_cast<float>(s.viewLocation.first);
                const auto y = static_cast<float>(s.viewLocation.second);
                // A frequency under 0.001 counts as no selection. Even with all feedpoints shown,
                // only the one chosen in the menu can carry the mark.
                const bool isSelected = selected.frequency >= 0.001f &&
                                        selected.frequencyIndex == s.frequencyIndex &&
                                        selected.feedpointNumber == j && j == menuFeedpoint;
                if (isSelected)
                    drawSelectedPoint(g, x, y, 3);
                else
                    drawPoint(g, x, y, 3);
            }
        }
    }

    // On screen the size cancels the chart scale; on paper it is fixed in chart units and so grows
    // with the chart.
    g.setfont(kChartFont, isScreen_ ? 11 * adjustedScale_ : 9.2f, kBlack);
    g.show(formatText("Zo = %.1f ohms", static_cast<double>(z0())), -200, -200);
    g.restore();
}

// Strokes one path through the interpolated samples, where position l + t lies between samples l
// and l + 1. The caller ensures at least four samples. Gaps and non-finite points set `broken`,
// which turns the next lineto into a moveto.
void SmithChartView::drawCurve(platform::PDFConsumer& g, const std::vector<RXFSample>& samples) {
    const auto n = static_cast<std::int64_t>(samples.size());
    CubicUV curve(n, z0());
    curve.createInterpolants(samples);
    // Without smart interpolation the limit is so large that ordinary frequency steps never break
    // the curve.
    const float gap = smartInterpolation_ ? Interpolate::frequencyGap(samples) : 1e12f;
    g.newpath();
    DoublePair lastDrawn = curve.evaluate(0);
    DoublePair lastEvaluated = lastDrawn;
    bool broken = !finitePoint(lastDrawn);  // the next point drawn starts a new piece
    if (!broken)
        g.moveto(200 * static_cast<float>(lastDrawn.first), 200 * static_cast<float>(lastDrawn.second));
    for (std::int64_t l = 0; l + 1 < n; ++l) {
        if (!(samples[static_cast<std::size_t>(l + 1)].frequency -
                  samples[static_cast<std::size_t>(l)].frequency <
              gap)) {
            broken = true;
            continue;
        }
        // Forty steps per interval. The limit is above 1 so that rounding in the repeated
        // additions does not lose the step at t = 1.
        for (float t = 0.025f; t < 1.01f; t += 0.025f) {
            const DoublePair p = curve.evaluate(static_cast<float>(l) + t);
            lastEvaluated = p;
            if (!finitePoint(p)) {
                broken = true;  // a point that is not a number breaks the curve here
                continue;
            }
            // Thins the path: points within 4 units of the last drawn one are dropped, and small
            // moves add up because lastDrawn stays put. Steps of 1.5 units along a line draw every
            // third point. After a break the point is taken whatever its distance.
            if (pointDistance(200 * p.first, 200 * p.second, 200 * lastDrawn.first, 200 * lastDrawn.second) <=
                    4 &&
                !broken)
                continue;
            const float px = 200 * static_cast<float>(p.first), py = 200 * static_cast<float>(p.second);
            if (broken)
                g.moveto(px, py);
            else
                g.lineto(px, py);
            lastDrawn = p;
            broken = false;
        }
    }
    // Thinning may have dropped the final point, so the curve is extended to it if the remaining
    // distance is visible.
    if (!broken && finitePoint(lastEvaluated) &&
        pointDistance(200 * lastEvaluated.first, 200 * lastEvaluated.second, 200 * lastDrawn.first,
                      200 * lastDrawn.second) > 0.5f)
        g.lineto(200 * static_cast<float>(lastEvaluated.first),
                 200 * static_cast<float>(lastEvaluated.second));
    g.stroke();
}

void SmithChartView::drawRX(platform::PDFConsumer& g) {
    for (std::size_t i = 0; i < kRegions.size(); ++i) {
        const GridRegion& region = kRegions[i];
        // The two blocks form an L around the finer squares already drawn. For 0.2 to 0.5, this
        // one covers x from 0.2 with r from 0, the next covers r from 0.2 with x from 0, and the
        // square below 0.2 keeps its 0.01 step.
        drawBlock(g, region.step, region.thickEvery, 0, region.to, region.from, region.to);
        // In the last range the r lines are 30, 40 and 50. Counting by 3 makes r = 50 thick here
        // as in the block above, where it is the fifth line.
        drawBlock(g, region.step, i == 7 ? 3 : region.thickEvery, region.from, region.to, 0, region.to);
    }
    setLineWidth(g, 0.65f);
    g.newpath();
    g.moveto(-200, 0);
    g.lineto(200, 0);
    g.stroke();
    setLineWidth(g, 0.35f);
    g.newpath();
    g.arc(0, 0, 200, 0, kFullCircle);
    g.stroke();
    // The blocks stop at 50, so these arcs carry the outermost circles on. A value of 10000 lies
    // within about 0.04 units of the right end, where they meet.
    drawResistanceArc(g, 50, 10000, 0);
    drawResistanceArc(g, 50, 0, -10000);
    drawReactanceArc(g, 50, 0, 10000);
    drawReactanceArc(g, -50, 10000, 0);
}

void SmithChartView::drawBlock(platform::PDFConsumer& g, float step, int thickEvery, float r1, float r2,
                               float x1, float x2) {
    int k = 1;
    // Values are computed from k instead of summed, so errors do not build up, and the half step
    // of slack keeps the end line in. From 0.2 to 0.5 by 0.02 this gives 15 lines, 0.22 to 0.50.
    // step must be positive.
    for (float r = r1 + step; r <= r2 + step / 2; r = r1 + static_cast<float>(++k) * step) {
        setLineWidth(g, k % thickEvery == 0 ? kThick : kThin);
        drawResistanceArc(g, r, x2, x1);
        // The mirror image below the axis has its ends swapped so that both arcs are given
        // counterclockwise; the reactance pair does the same.
        drawResistanceArc(g, r, -x1, -x2);
    }
    k = 1;
    for (float x = x1 + step; x <= x2 + step / 2; x = x1 + static_cast<float>(++k) * step) {
        setLineWidth(g, k % thickEvery == 0 ? kThick : kThin);
        drawReactanceArc(g, x, r1, r2);
        drawReactanceArc(g, -x, r2, r1);
    }
}

void SmithChartView::drawCaptions(platform::PDFConsumer& g) {
    g.save();
    // The radius is the reflection magnitude for this SWR: 2 gives a third of 200, about 66.7. At
    // 1.05 it would be under 5 units, so no circle is drawn.
    if (swrCircle_ > 1.05f) {
        setLineWidth(g, 0.3575f);
        setColor(g, 0.5f, 0.3f, 0.1f);
        g.newpath();
        g.arc(0, 0, 200 * (swrCircle_ - 1) / (swrCircle_ + 1), 0, kFullCircle);
        g.stroke();
    }
    setColor(g, 0.5f, 0, 0);
    g.setfont(kChartFont, 8, platform::Color{1, 0, 0, 1});
    g.save();
    g.rotate(1.5707963f);
    for (const Label& l : kResistanceLabels) drawResistanceLabel(g, l.text, l.at);
    g.restore();
    for (const Label& l : kReactanceLabels) drawReactanceLabel(g, l.text, l.at, 186, 0);
    // The half turn makes these labels run inwards from 197, while the positive ones run outwards
    // from 186; both start inside the rim.
    for (const Label& l : kNegativeReactanceLabels) drawReactanceLabel(g, l.text, l.at, 197, 3.1415926f);
    g.restore();
}

void SmithChartView::drawFeedpointCaptions() {
    if (aux_ == nullptr) return;
    const std::int64_t m = selectedFeedpointFromMenu();
    if (context() == nullptr || m < 0) {
        // An empty entry clears the strip, so no earlier selection stays on show.
        aux_->show(std::nullopt, -1, 0, 0);
        return;
    }
    const FeedpointCacheEntry entry = *context()->selectedFeedpointCache();
    // Only a row in use that holds the entry's feedpoint has an impedance to show.
    const bool rowHolds = entry.frequencyIndex >= 0 && entry.frequencyIndex < numberOfFrequencies() &&
                          entry.feedpointNumber >= 0 &&
                          entry.feedpointNumber < row(entry.frequencyIndex).feedpoints;
    if (entry.frequency < 0.001f || !rowHolds) {
        aux_->show(std::nullopt, -1, 0, 0);
        return;
    }
    const FeedpointTableRow& r = row(entry.frequencyIndex);
    const auto j = static_cast<std::size_t>(entry.feedpointNumber);
    // Table values are relative to z0, so they are multiplied by it to get ohms: 1.5 at 50 ohms
    // becomes 75.
    aux_->show(entry, m, {static_cast<double>(z0()) * r.zr[j], static_cast<double>(z0()) * r.zx[j]},
               numberOfFeedpoints());
}

PickResult SmithChartView::mouseDownInner(float x, float y) {
    if (context() == nullptr) return PickResult::Ignored;
    // Undoes the translate and scale of draw(), giving chart units about the centre.
    float px = (x - centerX_) / geometricScale_, py = (y - centerY_) / geometricScale_;
    const float f = std::hypot(px, py) / 200;
    if (f > 1.02f) return PickResult::Ignored;
    // Clicks slightly outside the rim still count and are pulled just inside: 203 units is a
    // fraction of 1.015 and is moved to 199.8. Beyond 1.02 they are ignored.
    if (f > 0.999f) {
        px *= 0.999f / f;
        py *= 0.999f / f;
    }
    if (numberOfFrequencies() == 0) return PickResult::Ignored;
    const std::int64_t m = selectedFeedpointFromMenu();
    return pickNearest(samples(m), px, py, [&](const RXFSample& s) {
        // Starts from a copy of the current entry, so fields not set below keep their values.
        FeedpointCacheEntry entry = *context()->selectedFeedpointCache();
        entry.frequency = row(s.frequencyIndex).frequency;
        entry.frequencyIndex = s.frequencyIndex;
        entry.frequencies = numberOfFrequencies();
        entry.feedpointNumber = m;
        context()->setFeedpointCache(&entry, m);
    });
}

// Only stores the values; the strip's widget has to be repainted to show them.
void SmithChartAuxView::show(std::optional<FeedpointCacheEntry> entry, std::int64_t index,
                             std::complex<double> z, std::int64_t feedpoints) {
    currentFeedpoint_ = entry;
    currentIndex_ = index;
    z_ = z;
    feedpoints_ = feedpoints;
}

float SmithChartAuxView::makeOpticalScale(const ViewRect& rect) {
    // Grows with the square root of the height and never drops below 1: 52 gives 1 and 117 gives
    // 1.5.
    opticalScale_ = std::max(1.0f, std::sqrt(rect.height / 52.0f));
    return opticalScale_;
}

void SmithChartAuxView::draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen,
                             const PageChoices& choices) {
    g.save();
    g.setRGB(kWhite);
    g.newpath();
    g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
    g.fill();
    if (choices.drawBorders) {
        g.setRGB(kBlack);
        g.setlinewidth(1);
        g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
        g.stroke();
    }
    makeOpticalScale(bounds);
    isScreen_ = isScreen;
    // From here on the captions use coordinates relative to the strip's corner, while the
    // background and border above use the outer ones.
    g.translate(bounds.x, bounds.y);
    drawFeedpointCaptions(g, bounds);
    g.restore();
}

void SmithChartAuxView::drawPoint(platform::PDFConsumer& g, float x, float y, float r,
                                  const platform::Color& c) {
    g.setRGB(c);
    g.newpath();
    g.moveto(x - 1.6f * r, y);
    g.lineto(x + 1.6f * r, y);
    g.stroke();
    g.newpath();
    g.arc(x, y, 0.8f * r, 0, kFullCircle);
    g.fill();
    g.setRGB(kBlack);
}

void SmithChartAuxView::drawSelectedPoint(platform::PDFConsumer& g, float x, float y, float r,
                                          const platform::Color& c) {
    g.setRGB(c);
    g.newpath();
    g.moveto(x - 2.5f * r, y);
    g.lineto(x + 2.5f * r, y);
    g.stroke();
    g.newpath();
    g.arc(x, y, 1.2f * r, 0, kFullCircle);
    g.fill();
    // The white centre turns the disc into a ring, which tells the selection from the plain legend
    // dots.
    g.setRGB(kWhite);
    g.newpath();
    g.arc(x, y, 0.55f * r, 0, kFullCircle);
    g.fill();
    g.setRGB(kBlack);
}

void SmithChartAuxView::drawFeedpointCaptions(platform::PDFConsumer& g, const ViewRect& bounds) {
    if (!currentFeedpoint_ || currentFeedpoint_->frequency < 0.001f || currentIndex_ < 0) return;
    const float os = opticalScale_;
    g.setfont("System", 10.8f * std::pow(os, 0.6f), kBlack);
    g.setlinewidth(1);
    const float d = 5.5f * os;
    const float y1 = 0.68f * bounds.height, y2 = 0.3f * bounds.height;
    const PatternColors& colors = PatternColors::sharedInstance();
    // Colours repeat after 16 feedpoints.
    drawSelectedPoint(g, 29, y1, 3.5f * os, colors.color(currentIndex_ % 16));
    g.show(formatText("Frequency : %.3f MHz", static_cast<double>(currentFeedpoint_->frequency)), 46, y1 - d);

    const double z0 = chart_ ? chart_->z0() : 50;
    const std::complex<double> zn = z_ / z0;
    const double h = std::abs((zn - 1.0) / (zn + 1.0));
    // For 100 ohms at z0 = 50, h is 1/3 and the VSWR 2. Near total reflection 1 - h goes to zero,
    // so 99 is shown instead.
    const double vswr = h > 0.99 ? 99 : (1 + h) / (1 - h);
    // The sign is part of the text and the magnitude is printed positive, so -12.3 reads "- i
    // 12.3".
    if (z_.imag() >= 0)
        g.show(formatText("Z = %.1f + i %.1f \u03a9 (VSWR %.2f : 1)", z_.real(), z_.imag(), vswr), 20,
               y2 - d);
    else
        g.show(formatText("Z = %.1f - i %.1f ohms (VSWR %.2f : 1)", z_.real(), -z_.imag(), vswr), 20, y2 - d);

    if (feedpoints_ > 1 && chart_ && chart_->showAllFeedpoints()) {
        const std::int64_t n = std::min<std::int64_t>(feedpoints_, 16);
        // Up to seven entries are placed from the right edge by their count: three in a width of
        // 600 start at 465. From eight on the start is fixed, and the ninth begins the lower row.
        const float x0 = n <= 7 ? bounds.width - 45 * static_cast<float>(n) : bounds.width - 350;
        for (std::int64_t i = 0; i < n; ++i) {
            const float x = x0 + 36 * static_cast<float>(i % 8);
            const float y = i < 8 ? y1 : y2;
            drawPoint(g, x + 7, y, 3.5f * os, colors.color(i));
            g.show(formatText("%ld", static_cast<long>(i + 1)), x + 16, y - d);
        }
    }
}

SmithPrintFrames smithPrintFrames(float a, bool drawFilenames) {
    const float f = drawFilenames ? 40 : 0;
    // Stacked from y = 0: footer, strip, a gap of 1, then the chart. With a = 60 and filenames,
    // the strip starts at 40, the chart at 101, and the container is 701 high.
    return {{0, 0, 600, 600 + 1 + a + f}, {0, 1 + a + f, 600, 600}, {0, f, 600, a}, {0, 0, 600, f}};
}

}  // namespace kalvor
