// Polar pattern grid, curves, texts and caption strip (see pattern_view.hpp).
#include "views/pattern_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "views/pattern_colors.hpp"

namespace kalvor {

namespace {

// Draws polar gain plots and their caption strip. The gain scale picks a table of rings, from
// which the grid is built in plot units with radius 1 at the outer ring; drawing then maps these
// units to the page through a Transform. The grid goes down first, then the ring labels, then the
// curves, so the curves lie on top. The listed curves share one maximum gain, which makes their
// radii comparable. A wide enough plot hands its captions to the strip while it draws, so the
// strip has to be drawn after the plot.
const platform::Color kBlack{0, 0, 0, 1};
const platform::Color kWhite{1, 1, 1, 1};
constexpr float kFullCircle = 6.2831855f;
constexpr std::size_t kMaxCurves = PatternColors::numberOfColors();

// Ring levels in dB below the maximum, each drawn at radius rho to the power of the level. With
// rho 1.059998, -10 lands at about 0.558 and -40 at about 0.097. The last entry of a table has to
// match the majorMin_ that setGainScale pairs with it, because the major spokes start on that
// ring.
constexpr std::array<std::int64_t, 11> kWideRings{-1, -2, -3, -4, -5, -6, -8, -10, -13, -20, -30};
constexpr std::array<std::int64_t, 10> kDefaultRings{-2, -4, -6, -8, -10, -13, -16, -20, -30, -40};
constexpr std::array<std::int64_t, 9> kNarrowRings{-3, -6, -10, -15, -20, -30, -40, -50, -70};


// For 5 and 6 two components are plotted on one scale, so the larger maximum counts; otherwise the
// stronger one would run outside the outer ring.
float maxFor(const RadiationPattern& p, std::int64_t polarization) {
    switch (polarization) {
        case 0:
            return p.maxDBv();
        case 1:
            return p.maxDBh();
        case 2:
            return p.maxDBt();
        case 3:
            return p.maxDBl();
        case 4:
            return p.maxDBr();
        case 5:
            return std::max(p.maxDBv(), p.maxDBh());
        case 6:
            return std::max(p.maxDBl(), p.maxDBr());
        default:
            return p.maxDBt();
    }
}

// Picks the field of the solid curve. For 5 and 6 this is only one half of the pair: drawPattern
// adds field 0 or 3 as a second, dashed curve, so the two places must change together.
int firstCurveField(std::int64_t polarization) {
    switch (polarization) {
        case 0:
            return 0;
        case 1:
        case 5:
            return 1;
        case 3:
            return 3;
        case 4:
        case 6:
            return 4;
        default:
            return 2;
    }
}

}  // namespace

std::string polarizationName(std::int64_t index) {
    static const std::array<const char*, 7> names{
        "Vertical", "Horizontal", "Total", "Left Hand Circular", "Right Hand Circular", "Horizontal+Vertical",
        "RHCP+LHCP"};
    if (index < 0 || index > 6) return "Total";
    return names[static_cast<std::size_t>(index)];
}

PatternView::PatternView(const ViewRect& frame, bool isElevation) : frame_(frame), isElevation_(isElevation) {
    // Fills the rings and the grid right away, so a view can be drawn before anyone chooses a
    // scale.
    setGainScale(1.059998);
}

void PatternView::setGainScale(double rho) {
    rho_ = rho;
    // The comparisons are strict: exactly 1.05 and 1.08 still get the default rings. A larger
    // ratio shrinks the radius faster per dB, so its table stops at -30, while the narrow one goes
    // down to -70.
    if (rho > 1.08) {
        rings_.assign(kWideRings.begin(), kWideRings.end());
        minorMin_ = -20;
        majorMin_ = -30;
    } else if (rho < 1.05) {
        rings_.assign(kNarrowRings.begin(), kNarrowRings.end());
        minorMin_ = -50;
        majorMin_ = -70;
    } else {
        rings_.assign(kDefaultRings.begin(), kDefaultRings.end());
        minorMin_ = -30;
        majorMin_ = -40;
    }
    // Has to come last, since the grid is computed from rho_, the ring table and both minimum
    // levels set above.
    createGrids();
}

void PatternView::createGrids() {
    // The 0 dB circle is in no ring table, so it is put in here. Assigning and clearing also keep
    // a second call from adding to the old grid.
    majorCircles_.assign(1, 1.0f);
    minorCircles_.clear();
    majorSpokes_.clear();
    minorSpokes_.clear();
    for (std::size_t i = 0; i < rings_.size() && i < 13; ++i) {
        const std::int64_t v = rings_[i];
        const auto radius = static_cast<float>(std::pow(rho_, static_cast<double>(v)));
        (v % 10 == 0 ? majorCircles_ : minorCircles_).push_back(radius);
    }
    // A spoke every 10 degrees, with every third one, at multiples of 30, in the major set. Spokes
    // begin at an inner ring instead of the centre, where 36 lines would run together: on the
    // default scale major ones start at about 0.097 and minor ones at about 0.174.
    for (int j = 0; j < 36; ++j) {
        const float angle = static_cast<float>(j) * 3.1415926f / 18;
        if (j % 3 == 0)
            majorSpokes_.push_back(
                {angle, static_cast<float>(std::pow(rho_, static_cast<double>(majorMin_)))});
        else
            minorSpokes_.push_back(
                {angle, static_cast<float>(std::pow(rho_, static_cast<double>(minorMin_)))});
    }
}

void PatternView::updatePatternWithArray(std::vector<PatternPtr> patterns, std::vector<PatternPtr> references,
                                         std::vector<PatternPtr> previous) {
    patterns_ = std::move(patterns);
    references_ = std::move(references);
    previous_ = std::move(previous);
}

void PatternView::strokeGrid(platform::PDFConsumer& g, const Transform& t, const std::vector<float>& circles,
                             const std::vector<Spoke>& spokes, float width, const platform::Color& color) {
    g.setStrokeColor(color);
    g.setlinewidth(width);
    g.setdash({});
    g.newpath();
    for (float r : circles) {
        // Moving to the circle's point at angle 0 starts a new subpath, so no line joins it to the
        // circle before.
        const platform::PagePoint start = t.map(r, 0);
        g.moveto(start.x, start.y);
        g.arc(t.cx, t.cy, r * t.s, 0, kFullCircle);
        g.closepath();
    }
    for (const Spoke& s : spokes) {
        const float c = std::cos(s.angle), sn = std::sin(s.angle);
        const platform::PagePoint a = t.map(s.from * c, s.from * sn), b = t.map(c, sn);
        g.moveto(a.x, a.y);
        g.lineto(b.x, b.y);
    }
    g.stroke();
}

void PatternView::draw(platform::PDFConsumer& g, const ViewRect& rect, bool isScreen,
                       const PageChoices& choices) {
    g.save();
    // An embedded plot keeps two info lines above its ring and one below.
    constexpr float kInfoLine = 11;
    const float above = isEmbedded_ ? 2 * kInfoLine + 2 : 0, below = isEmbedded_ ? kInfoLine + 1 : 0;
    // A 298 by 313 embedded plot gives up 24 above and 12 below, leaving 277. Half the smaller
    // side is then 138.5, and in print the ring radius is 0.92 of that, about 127.4. The lower
    // bound of 0 keeps a very short rectangle from giving a negative radius.
    const float plotHeight = std::max(0.0f, rect.height - above - below);
    const float half = std::min(rect.width, plotHeight) / 2;
    const Transform t{rect.x + rect.width / 2, rect.y + below + plotHeight / 2,
                      (!isScreen && isEmbedded_ ? 0.92f : 0.9f) * half};
    const float top = rect.y + rect.height, left = rect.x + 2;
    const InfoPlaces info = isEmbedded_ ? InfoPlaces{{left, rect.y + 3}, {left, top - 2 * kInfoLine}, {left, top - kInfoLine + 1}}
                                        : InfoPlaces{t.map(-1, -1), t.map(-1, 0.96f), t.map(-1, 1.03f)};
    // The screen gets a white background and an opaque grid. Print leaves the paper bare and uses
    // a translucent grid, with a border only when it is asked for and the plot is not embedded.
    if (isScreen) {
        g.setRGB(kWhite);
        g.newpath();
        g.rect(rect.x, rect.y, rect.width, rect.height);
        g.fill();
        strokeGrid(g, t, majorCircles_, majorSpokes_, 0.45f, {0, 0, 0.5f, 1});
        strokeGrid(g, t, minorCircles_, minorSpokes_, 0.2f, {0, 0, 0.5f, 1});
    } else {
        if (!isEmbedded_ && choices.drawBorders) {
            g.setRGB(kBlack);
            g.setlinewidth(1);
            g.newpath();
            g.rect(rect.x, rect.y, rect.width, rect.height);
            g.stroke();
        }
        strokeGrid(g, t, majorCircles_, majorSpokes_, 0.45f, {0, 0, 0.5f, 0.52f});
        strokeGrid(g, t, minorCircles_, minorSpokes_, 0.2f, {0, 0, 0.5f, 0.25f});
    }
    if (!isEmbedded_) {
        g.setfont("System", 9, kBlack);
        for (std::size_t i = 0; i < rings_.size() && i < 12; ++i) {
            const auto r = static_cast<float>(std::pow(rho_, static_cast<double>(rings_[i])));
            // The small offsets move the label off its ring and off the horizontal spoke.
            const platform::PagePoint p = t.map(r + 0.005f, 0.004f);
            g.show(formatText("%ld", static_cast<long>(rings_[i])), p.x, p.y);
        }
    }
    drawPattern(g, t, info);
    g.restore();
}

void PatternView::plotGain(platform::PDFConsumer& g, const Transform& t, const RadiationPattern& pattern,
                           int field, float maxGain) const {
    // True means that the next usable point starts a new subpath, which also covers the very first
    // point.
    bool broken = true;
    for (const PatternElement& e : pattern.array()) {
        const bool known = e.cachePattern();
        const PatternInfo w = e.info();
        // The strongest gain gives radius 1, and 10 dB less gives about 0.558 on the default
        // scale. Changing the exponent here without the one in createGrids would detach the curves
        // from the rings.
        const float r = static_cast<float>(std::pow(static_cast<float>(rho_), gainOfPolarization(w, field) - maxGain));
        // In an elevation plot theta 0 becomes 90 degrees and points straight up, while theta 90
        // points right. An element whose cachePattern call returns false gets a fixed angle
        // instead of the one in its info.
        const float degrees = known ? (isElevation_ ? 90 - w.theta : w.phi) : (isElevation_ ? 90.0f : 0.0f);
        const auto a = static_cast<float>(degrees * 0.017453292222222222);
        const platform::PagePoint p = t.map(r * std::cos(a), r * std::sin(a));
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            broken = true;  // the curve resumes at the next point that is a number
            continue;
        }
        if (broken)
            g.moveto(p.x, p.y);
        else
            g.lineto(p.x, p.y);
        broken = false;
    }
}

void PatternView::drawPattern(platform::PDFConsumer& g, const Transform& t, const InfoPlaces& info) {
    const std::size_t n = patterns_.size();
    // A reference or previous pattern alone draws nothing: without current patterns the grid stays
    // bare, with no info texts.
    if (n == 0) return;
    std::vector<PatternPtr> listed;
    // Only one comparison curve is drawn, and a previous pattern wins over a reference. It takes
    // one of the kMaxCurves places, leaving one fewer for the current patterns.
    const PatternPtr lead = !previous_.empty()     ? previous_.front()
                            : !references_.empty() ? references_.front()
                                                   : PatternPtr{};
    if (lead) listed.push_back(lead);
    for (const PatternPtr& p : patterns_) {
        if (listed.size() >= kMaxCurves) break;
        listed.push_back(p);
    }
    // A marker far below real gains. If it is still there after the loop, no listed pattern
    // supplied a maximum, and the text below reads "No data."
    float maxGain = -1000;
    for (const PatternPtr& p : listed)
        if (p) maxGain = std::max(maxGain, maxFor(*p, gainPolarization_));

    const PatternColors& colors = PatternColors::sharedInstance();
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (!listed[k]) continue;
        const bool isLead = lead && k == 0;
        // The lead curve is left out of the colour count, so the first current pattern has colour
        // 0 with or without it. This matches the colorIndex that makeCaptions assigns.
        const platform::Color color =
            isLead ? refColor_ : colors.color(static_cast<std::int64_t>(k) - (lead ? 1 : 0));
        g.setRGB(color);
        g.setlinewidth(1.2f);
        g.setdash(isLead ? std::vector<float>{2, 2, 6, 2} : std::vector<float>{});
        g.newpath();
        plotGain(g, t, *listed[k], firstCurveField(gainPolarization_), maxGain);
        // Joins the last point to the start of the current subpath. After a gap in the data that
        // is the point where the curve resumed, not the first point of the pattern.
        g.closepath();
        g.stroke();
        if (gainPolarization_ == 5 || gainPolarization_ == 6) {
            g.setdash({4, 2});
            g.newpath();
            plotGain(g, t, *listed[k], gainPolarization_ == 5 ? 0 : 3, maxGain);
            g.closepath();
            g.stroke();
        }
    }
    // The last curve may have left a dash pattern set, so solid lines are restored.
    g.setdash({});
    g.setfont("System", 9, kBlack);
    if (maxGain > -999)
        g.show(formatText("0 dB = %.2f dBi", static_cast<double>(maxGain)), info.gain.x, info.gain.y);
    else
        g.show("No data.", info.gain.x, info.gain.y);
    // The initial value of -1 hides this line, while 0 dB is still shown.
    if (directivity_ > -0.5)
        g.show(formatText("Directivity = %.2f dB", directivity_), info.directivity.x, info.directivity.y);
    // The name comes from polarizationSetting_, whereas the curves follow gainPolarization_, so a
    // caller has to set both for text and plot to agree.
    g.show("Polarization = " + polarizationName(polarizationSetting_), info.polarization.x, info.polarization.y);
    // The width tested is that of the frame set beforehand, not of the rectangle being drawn into.
    if (frame_.width > 450 && aux_ != nullptr) {
        std::vector<PatternCaption> captions =
            makeCaptions(n, references_.empty() ? PatternPtr{} : references_.front(),
                         previous_.empty() ? PatternPtr{} : previous_.front());
        if (!captions.empty()) aux_->show(std::move(captions));
    }
}

std::vector<PatternCaption> PatternView::makeCaptions(std::size_t count, const PatternPtr& reference,
                                                      const PatternPtr& previous) const {
    std::vector<PatternCaption> captions;
    // Same precedence as in drawPattern, so the caption names the curve that is really drawn.
    if (previous)
        captions.push_back({"Previous", -1});
    else if (reference)
        captions.push_back({"Reference", -1});
    for (std::size_t i = 0; i < count && i < patterns_.size(); ++i) {
        const RadiationPattern& p = *patterns_[i];
        // The caption gives the angle held fixed in the cut: phi for an elevation plot, and the
        // height above the horizon for an azimuth plot. A mean theta of 70 or -70 both read 20
        // degrees.
        const double angle = isElevation_ ? p.meanPhi() : 90 - std::fabs(p.meanTheta());
        captions.push_back(
            {formatText("%.3f MHz %4.1f deg.", p.frequency(), angle), static_cast<std::int64_t>(i)});
    }
    return captions;
}

void AuxPatternView::draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen) const {
    if (!isScreen && !drawInfoForOffScreen_) return;
    g.save();
    g.setRGB(kWhite);
    g.newpath();
    g.rect(bounds.x, bounds.y, bounds.width, bounds.height);
    g.fill();
    g.setfont("System", 9, kBlack);
    const PatternColors& colors = PatternColors::sharedInstance();
    // Twelve captions fill four columns of three, going down first. In a strip 52 high, caption 4
    // is in column 1, row 1, at x 161 and y 21.
    for (std::size_t n = 0; n < captions_.size() && n < 12; ++n) {
        const auto x0 = static_cast<float>(static_cast<long>(n / 3) * 150 + 11);
        const auto y0 = std::trunc((bounds.height - 16) - static_cast<float>(n % 3) * 15);
        g.show(captions_[n].text, bounds.x + x0 + 16, bounds.y + y0);
        g.setRGB(captions_[n].colorIndex < 0 ? kBlack : colors.color(captions_[n].colorIndex));
        g.newpath();
        g.rect(bounds.x + x0, bounds.y + y0 + 1, 10, 10);
        g.fill();
    }
    g.restore();
}

PatternPrintFrames patternPrintFrames(bool drawFilenames) {
    // The frames stack upwards from the footer. With file names the footer takes 40, the strip
    // spans 40 to 92, and the plot 93 to 693, which is the container's height.
    const float f = drawFilenames ? 40 : 2;
    return {{0, 0, 600, 653 + f}, {0, f + 53, 600, 600}, {0, f, 600, 52}, {0, 0, 600, f}};
}

SummaryPrintFrames summaryPrintFrames() {
    // The text box ends at 312, where the two plots begin; they stand side by side with a gap of
    // 1.
    return {{0, 0, 597, 625}, {0, 312, 298, 313}, {299, 312, 298, 313}, {10, 1, 583, 311}};
}

}  // namespace kalvor
