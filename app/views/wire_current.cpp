// Wire current panel: state rules and the two plots (see wire_current.hpp).
#include "views/wire_current.hpp"

#include <cmath>

namespace kalvor {

namespace {

const platform::Color kBackground{1, 1, 1, 1};
const platform::Color kGrid{0, 0, 0, 1};
const platform::Color kPlot{1, 0, 0, 1};
const platform::Color kHighlight{0, 1, 0.1f, 0.2f};
constexpr float kInset = 3;

// Moves a coordinate to the middle of its unit cell: 37.2 becomes 37.5.
float gridLine(float at) { return std::trunc(at) + 0.5f; }

}  // namespace

void WireCurrent::setPlotType(int item) {
    plotType_ = item == 0 ? kMagnitudeAndPhase : kRealAndImaginary;
    if (window_) window_->redisplay();
}

// An empty wire leaves the previous one on display. The wire is copied, and the offset counts from
// its first segment: 24 on a wire starting at 21 gives 3, and no selection gives 0. The data is
// taken even while the panel is inactive; only showing the window depends on that.
void WireCurrent::newInfo(const GeometryInfo* selected, const std::vector<GeometryInfo>& wire) {
    if (wire.empty()) return;
    geometryArray_ = wire;
    segmentOffset_ = selected ? selected->segment - wire.front().segment : 0;
    if (isActive_ && window_) {
        window_->orderFrontWithoutKey();
        window_->redisplay();
    }
}

// Leaves the active state alone, so the next newInfo can bring the window back, unlike
// windowWillClose.
void WireCurrent::hideWindow() {
    if (window_) window_->hide();
}

void WireCurrent::draw(platform::PDFConsumer& g, float width, float height) const {
    g.setRGB(kBackground);
    g.rect(0, 0, width, height);
    g.fill();
    // The steps below rely on this return: drawComplex reads the first segment and the column
    // width divides by the segment count.
    if (geometryArray_.empty()) return;
    drawGrid(g, width, height);
    if (plotType_ == kMagnitudeAndPhase)
        drawMagnitude(g, width, height);
    else
        drawComplex(g, width, height);
    drawHighlight(g, width, height);
}

void WireCurrent::drawGrid(platform::PDFConsumer& g, float width, float height) const {
    const float p = width - 2 * kInset, q = height - 2 * kInset;
    // Keeps the dash pattern and line width from reaching the curves drawn next.
    g.save();
    g.setlinewidth(1.5f);
    g.setdash({1, 2});
    g.setRGB(kGrid);
    // Nine lines bound eight equal parts. At height 206, q is 200 and the middle line falls at
    // 103, moved to 103.5.
    for (int i = 0; i <= 8; ++i) {
        const float y = gridLine(static_cast<float>(i) * q * 0.125f + kInset);
        g.moveto(kInset, y);
        g.lineto(gridLine(width - kInset), y);
    }
    for (int j = 0; j <= 8; ++j) {
        const float x = gridLine(static_cast<float>(j) * p * 0.125f + kInset);
        g.moveto(x, kInset);
        g.lineto(x, gridLine(height - kInset));
    }
    g.stroke();
    g.restore();
}

namespace {

// One polyline through every segment's value, solid or dashed 2 on 2 off.
template <typename Height>
void curve(platform::PDFConsumer& g, const std::vector<GeometryInfo>& wire, float width, bool dashed,
           Height height) {
    const float p = width - 2 * kInset;
    // Each segment has a column of equal width with its point in the middle. Ten segments at width
    // 326 give columns of 32, with points from x = 19 to x = 307.
    const float column = p / static_cast<float>(wire.size());
    g.save();
    g.setlinewidth(1.5f);
    if (dashed) g.setdash({2, 2});
    g.setRGB(kPlot);
    bool open = false;
    for (std::size_t j = 0; j < wire.size(); ++j) {
        const float x = (static_cast<float>(j) + 0.5f) * column + kInset;
        const float y = height(wire[j]);
        if (!std::isfinite(y)) {  // a value that is not a number breaks the curve
            open = false;
            continue;
        }
        // The first finite value after a break starts a new piece, so no line bridges the missing
        // values.
        if (open) {
            g.lineto(x, y);
        } else {
            g.moveto(x, y);
            open = true;
        }
    }
    g.stroke();
    g.restore();
}

}  // namespace

// A current of 1 reaches the top of the plot. Phase maps -180 to the bottom and 180 to the top;
// with q = 200, a phase of 90 lies at 270 * 200 / 360 + 3 = 153.
void WireCurrent::drawMagnitude(platform::PDFConsumer& g, float width, float height) const {
    const float q = height - 2 * kInset;
    curve(g, geometryArray_, width, false, [&](const GeometryInfo& s) { return s.current * q + kInset; });
    curve(g, geometryArray_, width, true,
          [&](const GeometryInfo& s) { return (s.phase + 180) * q / 360 + kInset; });
}

void WireCurrent::drawComplex(platform::PDFConsumer& g, float width, float height) const {
    const float q = height - 2 * kInset;
    const float maxCurrent = geometryArray_.front().maxCurrent;
    // Both parts share one scale, so plus or minus maxCurrent touches the top or bottom edge. With
    // q = 200 and a maximum of 0.02, k is 5000 and 0.01 lies 50 above the middle. A maximum that
    // is not positive flattens both curves onto the middle line.
    const float k = maxCurrent > 0 ? 0.5f * q / maxCurrent : 0.0f;
    const float mid = height / 2;
    curve(g, geometryArray_, width, false, [&](const GeometryInfo& s) { return s.real * k + mid; });
    curve(g, geometryArray_, width, true, [&](const GeometryInfo& s) { return s.imag * k + mid; });
}

// Uses the same columns as curve(), so the bar is centred on the selected point: with columns of
// 32, offset 3 covers 99 to 131 around the point at 115.
void WireCurrent::drawHighlight(platform::PDFConsumer& g, float width, float height) const {
    const float p = width - 2 * kInset, q = height - 2 * kInset;
    const float column = p / static_cast<float>(geometryArray_.size());
    g.setFillColor(kHighlight);
    g.rect(static_cast<float>(segmentOffset_) * column + kInset, kInset, column, q);
    g.fill();
}

}  // namespace kalvor
