#pragma once
// The wire current panel: the current along the whole wire of the segment selected in
// the geometry view, as magnitude and phase or as real and imaginary part, one point per
// segment, with the selected segment's column highlighted.
//
// WireCurrent keeps the panel's state and draws through the facade; its window (a
// floating tool window in the application) is reached through WireCurrentWindow so that
// the show/hide rules are testable without one.

#include <cstdint>
#include <vector>

#include "platform/pdf_consumer.hpp"
#include "results/geometry_records.hpp"

namespace kalvor {

class WireCurrentWindow {
public:
    virtual ~WireCurrentWindow() = default;
    virtual void orderFrontWithoutKey() = 0;
    virtual void hide() = 0;
    virtual void redisplay() = 0;
};

class WireCurrent {
public:
    enum PlotType { kMagnitudeAndPhase = 0, kRealAndImaginary = 1 };

    void setWindow(WireCurrentWindow* window) { window_ = window; }

    bool active() const { return isActive_; }
    void setActive(bool active) { isActive_ = active; }
    // Item of the type menu: 0 magnitude and phase, anything else real and imaginary.
    void setPlotType(int item);
    int plotType() const { return plotType_; }

    // The selected segment and its wire (in table order).
    void newInfo(const GeometryInfo* selected, const std::vector<GeometryInfo>& wire);
    void hideWindow();
    // The user closed the panel: it stays closed until the next selection.
    void windowWillClose() { isActive_ = false; }

    void draw(platform::PDFConsumer& g, float width, float height) const;

    const std::vector<GeometryInfo>& geometryArray() const { return geometryArray_; }
    std::int64_t segmentOffset() const { return segmentOffset_; }

private:
    void drawGrid(platform::PDFConsumer& g, float width, float height) const;
    void drawMagnitude(platform::PDFConsumer& g, float width, float height) const;
    void drawComplex(platform::PDFConsumer& g, float width, float height) const;
    void drawHighlight(platform::PDFConsumer& g, float width, float height) const;

    WireCurrentWindow* window_ = nullptr;
    std::vector<GeometryInfo> geometryArray_;
    std::int64_t segmentOffset_ = 0;
    bool isActive_ = false;
    int plotType_ = kMagnitudeAndPhase;
};

}  // namespace kalvor
