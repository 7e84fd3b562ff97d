#pragma once
// The 3-D tab: a full-sphere pattern as a shaded surface. Every pattern point becomes a
// vertex whose distance grows with its gain, the vertices form a 91 x 121 grid of
// quadrilateral facets, and the facets are painted back to front in colours of a
// 256-step ramp, coloured by facet orientation (shaded) or by gain.
//
// Design: the vertex grid and depth keys live inside the view and are reused on every
// draw (no allocation per vertex); depth ordering uses 128 fixed bins, not a sort.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pdf_consumer.hpp"
#include "results/output_context.hpp"
#include "views/view_geometry.hpp"

namespace kalvor {

class Pattern3dView {
  public:
    static constexpr int kRows = 91, kColumns = 121;
    static constexpr float kNoData = -1000000;

    struct Node {
        float power = 0, x = 0, y = 0, z = 0, shade = 0;
    };

    Pattern3dView();

    void setPattern(PatternPtr pattern) { pattern_ = std::move(pattern); }
    const PatternPtr& pattern() const { return pattern_; }
    void setGainScale(double rho) { rho_ = rho; }
    double gainScale() const { return rho_; }
    void setAngle(float degrees) { azimuth_ = degrees * 0.017453292222222222; }
    float angle() const { return static_cast<float>(azimuth_ / 0.017453292222222222); }
    void setContrast(float contrast);
    float contrast() const { return contrast_; }
    void setGainPolarization(std::int64_t polarization);
    std::int64_t gainPolarization() const { return gainPolarization_; }
    void setPlotType(std::int64_t type);
    std::int64_t plotType() const { return usePhong_ ? 0 : 1; }

    void draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen, const PageChoices& choices);

    const platform::Color& rampColor(int i) const { return plotColors_[static_cast<std::size_t>(i)]; }
    std::size_t rampSize() const { return plotColors_.size(); }
    const Node& node(int row, int column) const {
        return (*node_)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    int lastRow() const { return lastRow_; }

  private:
    using Grid = std::array<std::array<Node, kColumns>, kRows>;
    using Keys = std::array<std::array<float, kColumns>, kRows>;

    Node& at(int row, int column) {
        return (*node_)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    float placeVertices(float maxGain);
    void computeShades();
    void paintFacets(platform::PDFConsumer& g, float ox, float oy, float s);

    PatternPtr pattern_;
    std::unique_ptr<Grid> node_;
    std::unique_ptr<Keys> center_;
    std::vector<platform::Color> plotColors_;
    double rho_ = 1.059998;
    double azimuth_ = 0;
    std::int64_t gainPolarization_ = 2;
    bool usePhong_ = true;
    float contrast_ = 1.5f;
    int lastRow_ = 0;
};

// Printed caption under the 3-D view.
void drawAux3dView(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen,
                   const PageChoices& choices, float angleDegrees);

struct Pattern3dPrintFrames {
    ViewRect container, view, caption, footer;
};
Pattern3dPrintFrames pattern3dPrintFrames(bool drawFilenames);

}  // namespace kalvor
