#pragma once
// Azimuth and elevation radiation patterns as polar plots on a logarithmic decibel scale:
// the ring and spoke grid of the chosen scale ratio, up to 16 curves (the previous or
// reference pattern first, grey and dashed), the 0 dB, directivity and polarization
// texts, and the caption strip with one caption per plotted pattern.
//
// Design: the view keeps its patterns, scale and polarization; everything it reads from
// the application (run record's directivity, the polarization setting's index, the print
// choices) comes in as plain values. Plot units have radius 1 at the maximum gain.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pdf_consumer.hpp"
#include "results/output_context.hpp"
#include "views/view_geometry.hpp"

namespace kalvor {

class AuxPatternView;

struct PatternCaption {
    std::string text;
    std::int64_t colorIndex = -1;  // -1: black
};

// Name of a "RadiationPatternPolarizationIndex" value ("Total" beyond the list).
std::string polarizationName(std::int64_t index);

class PatternView {
  public:
    PatternView(const ViewRect& frame, bool isElevation);

    void setGainScale(double rho);
    double gainScale() const { return rho_; }
    void setGainPolarization(std::int64_t polarization) { gainPolarization_ = polarization; }
    void updatePatternWithArray(std::vector<PatternPtr> patterns, std::vector<PatternPtr> references,
                                std::vector<PatternPtr> previous);
    void clearPatterns() { updatePatternWithArray({}, {}, {}); }
    // The creation frame: wider than 450 points, the plot hands captions to its strip.
    void setFrame(const ViewRect& frame) { frame_ = frame; }
    void setIsEmbedded(bool v) { isEmbedded_ = v; }
    bool isEmbedded() const { return isEmbedded_; }
    bool isElevation() const { return isElevation_; }
    void setAuxView(AuxPatternView* aux) { aux_ = aux; }
    AuxPatternView* auxView() const { return aux_; }

    // Application values read at each draw.
    void setDirectivity(double v) { directivity_ = v; }
    void setPolarizationSettingIndex(std::int64_t v) { polarizationSetting_ = v; }

    // Draws into `rect` (view coordinates, y up).
    void draw(platform::PDFConsumer& g, const ViewRect& rect, bool isScreen, const PageChoices& choices);

    std::vector<PatternCaption> makeCaptions(std::size_t count, const PatternPtr& reference,
                                             const PatternPtr& previous) const;
    const std::vector<std::int64_t>& rings() const { return rings_; }

  private:
    struct Spoke {
        float angle, from;
    };
    struct Transform {
        float cx, cy, s;
        platform::PagePoint map(float x, float y) const { return {cx + s * x, cy + s * y}; }
    };
    void createGrids();
    void strokeGrid(platform::PDFConsumer& g, const Transform& t, const std::vector<float>& circles,
                    const std::vector<Spoke>& spokes, float width, const platform::Color& color);
    // Where the three info lines go: plot points on a full plot, bands above and below
    // the ring on an embedded one (its small scale would crowd them onto the ring).
    struct InfoPlaces {
        platform::PagePoint gain, directivity, polarization;
    };
    void drawPattern(platform::PDFConsumer& g, const Transform& t, const InfoPlaces& info);
    void plotGain(platform::PDFConsumer& g, const Transform& t, const RadiationPattern& pattern, int field,
                  float maxGain) const;

    ViewRect frame_;
    double rho_ = 1.059998;
    std::int64_t gainPolarization_ = 2;
    std::vector<std::int64_t> rings_;
    std::int64_t minorMin_ = -30, majorMin_ = -40;
    std::vector<float> majorCircles_, minorCircles_;
    std::vector<Spoke> majorSpokes_, minorSpokes_;
    bool isElevation_;
    bool isEmbedded_ = false;
    std::vector<PatternPtr> patterns_, references_, previous_;
    platform::Color refColor_{0.3f, 0.3f, 0.3f, 1};
    AuxPatternView* aux_ = nullptr;
    double directivity_ = -1;
    std::int64_t polarizationSetting_ = 2;
};

// The two cuts: the azimuth view plots against phi, the elevation view against 90 - theta.
class AzimuthView : public PatternView {
  public:
    explicit AzimuthView(const ViewRect& frame) : PatternView(frame, false) {}
};

class ElevationView : public PatternView {
  public:
    explicit ElevationView(const ViewRect& frame) : PatternView(frame, true) {}
};

class AuxPatternView {
  public:
    void show(std::vector<PatternCaption> captions) { captions_ = std::move(captions); }
    const std::vector<PatternCaption>& captions() const { return captions_; }
    void setOffScreenType(bool v) { drawInfoForOffScreen_ = v; }
    void draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen) const;

  private:
    std::vector<PatternCaption> captions_;
    bool drawInfoForOffScreen_ = false;
};

struct PatternPrintFrames {
    ViewRect container, pattern, strip, footer;
};
PatternPrintFrames patternPrintFrames(bool drawFilenames);

struct SummaryPrintFrames {
    ViewRect container, azimuth, elevation, text;
};
SummaryPrintFrames summaryPrintFrames();

}  // namespace kalvor
