#pragma once
// The scalar tab: one feedpoint's impedance against frequency as resistance and
// reactance, |Z|, VSWR or return loss, with a six-step vertical scale per plot type, a
// frequency axis, dashed grids and labels, dots, optional curves, and a caption strip
// (axis labels and the selected sample's figures) above the chart.
//
// Design: the chart is taller than what the window shows; the scroll position is kept
// here as a fraction with 0 at the bottom (the widget turns it round for its scroll
// bar, whose 0 is the top). Menus are plain indices and titles the widget mirrors.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "views/data_view.hpp"

namespace kalvor {

class AuxScalarView;

// Grid parameters the chart computes and the caption strip reads.
struct PlotInformation {
    bool hasData = false;
    float width = 0, height = 0;
    float minFreq = 0, maxFreq = 0;
    float decade = 3;
    float pixelsPerFrequencyGrid = 0, firstFrequencyGrid = 0;
    float frequencyLabelGrid = 0, firstFrequencyLabel = 0;
    std::string labelFormat = "%.3f";
    std::int64_t y0 = 0, dataOffset = 0;
    std::int64_t pixelsPerMinorVerticalGrid = 0, pixelsPerVerticalGrid = 0;
    float unitsPerVerticalGrid = 0;
};

enum ScalarPlotType : std::int64_t { kResistanceReactance = 0, kMagnitude = 1, kVSWR = 2, kReturnLoss = 3 };

// The plotted value of a sample for plot type t (normalised r, x; reference z0).
double scalarPlotValue(std::int64_t type, double r, double x, double z0);
// The six scale menu titles of a plot type.
std::array<std::string, 6> scalarScaleTitles(std::int64_t type);

class ScalarView : public DataView {
  public:
    // The chart's height as a multiple of what its scroll view shows.
    static constexpr float kContentToVisible = 2.0f;

    explicit ScalarView(bool isScreen = true);

    // awakeFromNib: type 0 with its menus and remembered scroll position.
    void awake();
    // Menu choices (the widget forwards its combo boxes here, then calls recompute()).
    void selectPlotType(std::int64_t index) { plotTypeIndex_ = index; }
    std::int64_t plotType() const { return plotTypeIndex_; }
    void selectScale(std::int64_t index) { scaleIndex_ = index; }
    std::int64_t scaleIndex() const { return scaleIndex_; }
    const std::array<std::string, 6>& scaleTitles() const { return scaleTitles_; }
    std::int64_t scalarType() const { return scalarType_; }
    void updatePlotType();
    void recompute();
    void setPrintView(ScalarView* v) { printView_ = v; }
    // The print copy's menus carry the on-screen selections (type, scale, memories, scroll).
    void copyChoicesFrom(const ScalarView& other);

    // Scroll fraction, 0 with the bottom of the chart in view, 1 with its top.
    float scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(float f);

    void setAuxView(AuxScalarView* aux) { aux_ = aux; }
    // Draws the whole chart into `bounds`; drawBackgrounds is the print choice.
    void draw(platform::PDFConsumer& g, const ViewRect& bounds, bool drawBackgrounds);

    void setupRXScale(std::int64_t index, float height);
    void setupSWRScale(std::int64_t index, float height);
    void setupReturnLossScale(std::int64_t index, float height);
    void setupHorizontalScale(const std::vector<RXFSample>& samples, float width);
    const PlotInformation& plotInfo() const { return plotInfo_; }

  protected:
    PickResult mouseDownInner(float x, float y) override;

  private:
    void drawChart(platform::PDFConsumer& g, std::int64_t type, float width, float height);
    void drawGrids(platform::PDFConsumer& g, const std::vector<RXFSample>& samples, std::int64_t type,
                   std::int64_t scale, float width, float height);
    void drawData(platform::PDFConsumer& g, std::vector<RXFSample>& samples, std::int64_t type, float height);
    void drawCurve(platform::PDFConsumer& g, const std::vector<RXFSample>& samples, const CubicRX& curve,
                   bool reactance, std::int64_t type, float p, float q, float o);
    void setScaleMenu();

    AuxScalarView* aux_ = nullptr;
    ScalarView* printView_ = nullptr;
    std::int64_t plotTypeIndex_ = 0;
    std::int64_t scaleIndex_ = 3;
    std::array<std::string, 6> scaleTitles_;
    platform::Color plotColor_{1, 0, 0, 1}, alternatePlotColor_{0, 0, 1, 1};
    float lineWidth_ = 1;
    bool hasBackground_ = true;
    PlotInformation plotInfo_;
    std::int64_t selectedType_ = 0, selectedScale_ = -2;
    std::int64_t scalarType_ = -2;
    std::array<std::int64_t, 4> scalarGainMenu_{3, 3, 3, 3};
    std::array<float, 4> scalarScrollerLocation_{0.5f, 0.5f, 0, 1};
    float scrollOffset_ = 0.5f;
    float viewHeight_ = 0;
};

// The print copy of the chart: the same drawing, never on screen.
class PrintScalarView : public ScalarView {
  public:
    PrintScalarView() : ScalarView(false) {}
};

class AuxScalarView {
  public:
    void label(const PlotInformation& info) { plotInfo_ = info.hasData ? std::optional(info) : std::nullopt; }
    void setCaptionWithRXF(std::optional<RXFSample> sample, float z0, std::int64_t type,
                           std::optional<platform::Color> mainColor, std::optional<platform::Color> altColor);
    void setOffScreenType(bool v) { drawInfoForOffScreen_ = v; }
    void draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen, const PageChoices& choices);

    const std::optional<RXFSample>& selectedSample() const { return rxf_; }

  private:
    std::optional<PlotInformation> plotInfo_;
    std::optional<RXFSample> rxf_;
    float z0_ = 50;
    std::int64_t plotType_ = 0;
    bool hasBackground_ = true;
    bool drawInfoForOffScreen_ = false;
    std::optional<platform::Color> mainColor_, altColor_;
};

struct ScalarPrintFrames {
    ViewRect container, chart, strip, footer;
};
// `aspect` is height / width of the on-screen chart's scroll view; none: no chart.
ScalarPrintFrames scalarPrintFrames(std::optional<float> aspect, bool drawFilenames);

}  // namespace kalvor
