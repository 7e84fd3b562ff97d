#pragma once
// The Smith chart tab: the feedpoint impedances of a context against frequency on a
// Smith chart (impedance grid, SWR circle, reference discs, one curve and dot series per
// feedpoint, Zo caption) and the caption strip under it (selected frequency, impedance
// and VSWR, feedpoint legend). Clicking a dot selects its frequency for the feedpoint.
//
// Design: the chart is drawn in chart units (a circle of radius 200 about the origin)
// through the facade only; the widget holds the checkboxes and mouse and forwards them.

#include <complex>
#include <cstdint>
#include <optional>

#include "views/data_view.hpp"

namespace kalvor {

class SmithChartAuxView;

// Reflection-plane angles of Gamma(r, x) on its constant-r and constant-x circles.
float resistanceArcAngle(float r, float x);
float reactanceArcAngle(float r, float x);

class SmithChartView : public DataView {
  public:
    SmithChartView();

    void setSWRCircle(float swr) { swrCircle_ = swr; }
    float swrCircle() const { return swrCircle_; }
    void setShowAll(bool on) { showAll_ = on; }
    bool showAllFeedpoints() const { return showAll_; }
    void setSmartInterpolation(bool on) { smartInterpolation_ = on; }
    bool smartInterpolation() const { return smartInterpolation_; }
    void setAuxView(SmithChartAuxView* aux) { aux_ = aux; }

    // Draws the chart filling `bounds` (view coordinates, y up).
    void draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen);
    void drawSmithChart(platform::PDFConsumer& g);

    float geometricScale() const { return geometricScale_; }

  protected:
    PickResult mouseDownInner(float x, float y) override;

  private:
    float adjustedAlpha() const;
    void setLineWidth(platform::PDFConsumer& g, float width);
    void setColor(platform::PDFConsumer& g, float r, float gr, float b);
    void setColor(platform::PDFConsumer& g, const platform::Color& c) { setColor(g, c.r, c.g, c.b); }
    void drawRX(platform::PDFConsumer& g);
    void drawBlock(platform::PDFConsumer& g, float step, int thickEvery, float r1, float r2, float x1,
                   float x2);
    void drawCaptions(platform::PDFConsumer& g);
    void drawCurve(platform::PDFConsumer& g, const std::vector<RXFSample>& samples);
    void drawFeedpointCaptions();

    platform::Color refColor_{0.85f, 0.85f, 0.85f, 1};
    platform::Color refCenterColor_{0.25f, 0.25f, 0.25f, 1};
    bool showAll_ = false;
    bool smartInterpolation_ = false;
    float swrCircle_ = 2.0f;
    float geometricScale_ = 1, adjustedScale_ = 1;
    float centerX_ = 0, centerY_ = 0;
    float currentLinewidth_ = 0.65f;
    platform::Color current_{0, 0, 0, 1};
    SmithChartAuxView* aux_ = nullptr;
};

class SmithChartAuxView {
  public:
    explicit SmithChartAuxView(const SmithChartView* chart = nullptr) : chart_(chart) {}
    void setChart(const SmithChartView* chart) { chart_ = chart; }

    // Selection to show: entry (none clears), feedpoint index, impedance in ohms, count.
    void show(std::optional<FeedpointCacheEntry> entry, std::int64_t index, std::complex<double> z,
              std::int64_t feedpoints);
    void draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen, const PageChoices& choices);
    float makeOpticalScale(const ViewRect& rect);

    std::int64_t currentIndex() const { return currentIndex_; }
    const std::optional<FeedpointCacheEntry>& currentFeedpoint() const { return currentFeedpoint_; }

  private:
    void drawFeedpointCaptions(platform::PDFConsumer& g, const ViewRect& bounds);
    void drawPoint(platform::PDFConsumer& g, float x, float y, float radius, const platform::Color& c);
    void drawSelectedPoint(platform::PDFConsumer& g, float x, float y, float radius,
                           const platform::Color& c);

    const SmithChartView* chart_;
    bool isScreen_ = true;
    std::optional<FeedpointCacheEntry> currentFeedpoint_;
    std::int64_t currentIndex_ = -1;
    std::int64_t feedpoints_ = 0;
    std::complex<double> z_{0, 0};
    float opticalScale_ = 1;
};

// Print layout of the Smith chart tab for a caption strip of height a.
struct SmithPrintFrames {
    ViewRect container, chart, strip, footer;
};
SmithPrintFrames smithPrintFrames(float stripHeight, bool drawFilenames);

}  // namespace kalvor
