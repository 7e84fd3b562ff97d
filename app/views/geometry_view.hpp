#pragma once
// The geometry tab's picture: the wire structure of one run as an orthographic
// projection turned by azimuth and elevation, zoomed and panned, each segment coloured
// by its current in one of five modes, with feedpoint and load marks, an axis cross, a
// colour bar or hue wheel and the selected segment's texts.
//
// GeometryView holds the view's state and draws through the facade only, so the same
// code paints the widget, the printed page and the recording back end of the tests. The
// segment records are the context's own: the view rotates them in place on every
// redraw, and the selection is a shared pointer into them. Mouse handling is expressed
// in view coordinates (y up); the widget translates its events and sets cursors.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/pdf_consumer.hpp"
#include "model/auxiliary_wire.hpp"
#include "results/feedpoint.hpp"
#include "results/geometry_options.hpp"
#include "results/geometry_plot.hpp"
#include "results/structure_records.hpp"
#include "views/view_geometry.hpp"
#include "views/view_geometry.hpp"

namespace kalvor {

class WireCurrent;


// Colour tables of the application context: 256 magnitude colours and 256 x 64
// magnitude-and-phase colours (entry 64 x brightness + hue).
struct CurrentColorTables {
    std::span<const platform::Color> magnitude;
    std::span<const platform::Color> magnitudeAndPhase;
};

// Receives the re-centre request when the user has panned the picture.
class GeometryViewClient {
public:
    virtual ~GeometryViewClient() = default;
    virtual void showRecenterButton() = 0;
};

class GeometryView {
public:
    // Display modes of the currents menu.
    enum Mode : std::int64_t { kPlain = 0, kScaledMagnitude, kMagnitude, kMagnitudeAndPhase,
                               kMagnitudeAndRelativePhase, kCurrentGradient };

    explicit GeometryView(CurrentColorTables colors);

    void setCurrentView(WireCurrent* panel) { wireCurrent_ = panel; }
    // The 75 x 75 hue wheel drawn in the phase modes; an empty image draws nothing.
    void setHueWheel(platform::Image image) { hsvImage_ = std::move(image); }

    float endCap() const;
    float radialEndCap() const { return endCap(); }
    bool validateTag(std::int64_t tag) const;
    bool isRadial(std::int64_t tag) const;

    // New arrays of a shown context; the selection moves to the visible segment nearest
    // its old place.
    void updateWithArray(std::vector<WireArray> arrays, std::vector<FeedpointInfo> feedpoints,
                         std::vector<LoadInfo> loads, std::vector<Exception> exceptions,
                         const GeometryOptions& options, GeometryViewClient* client);
    void refreshCurrents(std::int64_t mode, float azimuth, float elevation, float zoom,
                         const GeometryOptions& options);

    // Draws the view into `bounds` (view coordinates, y up). When printing, the page
    // rectangle is filled white, framed and clipped, and the titles are written.
    void draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen);

    // Mouse, in view coordinates. mouseDown with control is a right click.
    void mouseDown(float x, float y, bool control, bool shift);
    // Pans by the pointer's movement; true when the caller should redisplay.
    void mouseDragged(float x, float y);
    // Selects the visible segment nearest the point (shift: clears the selection).
    void rightMouseDown(float x, float y, bool shift);
    void clearPan();
    void viewSelected(bool selected);

    // State for the widget, the output window and tests.
    std::int64_t currentType() const { return currentType_; }
    float azAngle() const { return azAngle_; }
    float elAngle() const { return elAngle_; }
    float zoom() const { return zoom_; }
    float panx() const { return panx_; }
    float pany() const { return pany_; }
    const GeometryInfo* selection() const { return caption_ ? caption_->info() : nullptr; }
    std::int64_t selectionIndex() const { return captionIndex_; }
    const std::vector<WireArray>& arrays() const { return arrayOfGeometryArrays_; }
    bool needsDisplay() const { return needsDisplay_; }
    void displayed() { needsDisplay_ = false; }

    const OutputGeometryElement* elementWithTag(std::int64_t tag) const;
    GeometryInfo* geometryInfoForTag(std::int64_t tag, std::int64_t relativeSegment) const;
    // Colour of a segment in a mode; indices wrap into their table.
    platform::Color segmentColor(const GeometryInfo& g, std::int64_t mode, float gradientScale) const;

private:
    struct Scale {  // model (u, v) -> view: centre + pan + factor * p
        float cx = 0, cy = 0, factor = 1;
        platform::PagePoint map(float u, float v) const { return {cx + factor * u, cy + factor * v}; }
    };

    void rotate();
    void drawSegments(platform::PDFConsumer& g, std::int64_t mode);
    void drawFeedpoints(platform::PDFConsumer& g);
    void drawLoads(platform::PDFConsumer& g);
    void drawCaptions(platform::PDFConsumer& g, const ViewRect& bounds);
    // The colour bar at `origin` (the view's lower left corner), labelled with the values
    // of its two ends: 0 and `endValue`.
    void drawCurrentScaleForPower(platform::PDFConsumer& g, bool linear, platform::PagePoint origin,
                                  const std::string& endValue);
    void drawHSV(platform::PDFConsumer& g, platform::PagePoint origin);
    void disc(platform::PDFConsumer& g, platform::PagePoint centre, float radius, const platform::Color& fill,
              bool outline);
    void line(platform::PDFConsumer& g, const GeometryCoord& a, const GeometryCoord& b, const platform::Color& color,
              float width);
    void setMouseDown(float x, float y);
    void clearSelection();

    CurrentColorTables colors_;
    WireCurrent* wireCurrent_ = nullptr;
    std::vector<WireArray> arrayOfGeometryArrays_;
    std::vector<FeedpointInfo> feedpoints_;
    std::vector<LoadInfo> loads_;
    std::vector<Exception> exceptions_;
    platform::Image hsvImage_;
    std::int64_t currentType_ = kScaledMagnitude;
    float azAngle_ = 0, elAngle_ = 0;
    float zoom_ = 1;
    float panx_ = 0, pany_ = 0;
    float printWidth_ = 0;
    GeometryOptions geometryOptions_;
    float mouseX_ = 0, mouseY_ = 0;
    GeometryViewClient* client_ = nullptr;
    Scale currentScale_;
    GeometryElementPtr caption_;
    std::int64_t captionIndex_ = 0;
    std::array<GeometryInfo, 4> unitVectors_{};
    bool needsDisplay_ = true;
    // Of the last drawing: the largest current and the gradient that takes the last colour.
    float drawnMaxCurrent_ = 0, drawnGradientScale_ = 0;
};

// Print layout of the geometry tab: container and footer frames for a page.
struct GeometryPrintFrames {
    ViewRect container;
    ViewRect footer;
};
GeometryPrintFrames geometryPrintFrames(bool drawFilenames);

// Title of a display mode when printing ("" for plain grey).
std::string geometryModeTitle(std::int64_t mode);

}  // namespace kalvor
