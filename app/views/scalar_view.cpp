// Scalar impedance plots: scales, frequency axis, grids, labels, data, picking and the
// caption strip (see scalar_view.hpp).
#include "views/scalar_view.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kalvor {

namespace {

const platform::Color kBlack{0, 0, 0, 1};
const platform::Color kWhite{1, 1, 1, 1};
const platform::Color kGray{0.5f, 0.5f, 0.5f, 1};
constexpr float kFullCircle = 6.2831855f;
constexpr int kMaxLines = 100;

struct ScaleStep {
    std::int64_t minor, factor;
    float units;
};
// Rows: scale index 0 ... 5; columns: R-X and |Z|, VSWR, return loss.
constexpr std::array<std::array<ScaleStep, 3>, 6> kScales{{
    {{{30, 6, 600}, {32, 5, 5}, {-20, 6, 60}}},
    {{{40, 4, 200}, {60, 3, 3}, {-40, 4, 40}}},
    {{{40, 5, 100}, {50, 4, 2}, {-40, 4, 20}}},
    {{{40, 5, 50}, {40, 5, 1}, {-40, 5, 10}}},
    {{{40, 5, 25}, {40, 5, 0.5f}, {-40, 5, 5}}},
    {{{30, 5, 10}, {30, 5, 0.1f}, {-40, 5, 1}}},
}};
constexpr std::array<std::array<const char*, 6>, 3> kTitles{{
    {"600 \u03a9", "200 \u03a9", "100 \u03a9", "50 \u03a9", "25 \u03a9", "10 \u03a9"},
    {"6.0 : 1", "4.0 : 1", "3.0 : 1", "2.0 : 1", "1.5 : 1", "1.1 : 1"},
    {"60 dB", "40 dB", "20 dB", "10 dB", "5 dB", "1 dB"},
}};

std::size_t scaleRow(std::int64_t index) {
    return static_cast<std::size_t>(index >= 0 && index <= 5 ? index : 3);
}

std::size_t column(std::int64_t type) { return type == kVSWR ? 1 : type == kReturnLoss ? 2 : 0; }

// Characters of a UTF-8 text, for right-aligned labels.
float characters(const std::string& text) {
    float n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::int64_t truncated(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, -1e15, 1e15)));
}

bool finite(platform::PagePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void horizontalLine(platform::PDFConsumer& g, float y, float width) {
    g.newpath();
    g.moveto(0, y + 0.5f);
    g.lineto(width, y + 0.5f);
    g.stroke();
}

}  // namespace

double scalarPlotValue(std::int64_t type, double r, double x, double z0) {
    const double R = r * z0, X = x * z0;
    const std::complex<double> z{R, X};
    const std::complex<double> gamma = (z - z0) / (z + z0);
    switch (type) {
        case kMagnitude:
            return std::sqrt(R * R + X * X);
        case kVSWR: {
            const float g = std::min(static_cast<float>(std::abs(gamma)), 0.9999f);
            return (1 + g) / (1 - g);
        }
        case kReturnLoss:
            return 20 * std::log10(std::max(std::abs(gamma), 1e-40));
        default:
            return R;
    }
}

std::array<std::string, 6> scalarScaleTitles(std::int64_t type) {
    std::array<std::string, 6> titles;
    for (std::size_t i = 0; i < 6; ++i) titles[i] = kTitles[column(type)][i];
    return titles;
}

ScalarView::ScalarView(bool isScreen) {
    isScreen_ = isScreen;
    scaleTitles_ = scalarScaleTitles(kResistanceReactance);
}

void ScalarView::copyChoicesFrom(const ScalarView& other) {
    plotTypeIndex_ = other.plotTypeIndex_;
    scaleIndex_ = other.scaleIndex_;
    scaleTitles_ = other.scaleTitles_;
    scalarType_ = other.scalarType_;
    scalarGainMenu_ = other.scalarGainMenu_;
    scalarScrollerLocation_ = other.scalarScrollerLocation_;
    scrollOffset_ = other.scrollOffset_;
}

void ScalarView::awake() {
    plotTypeIndex_ = 0;
    scalarType_ = 0;
    setScaleMenu();
    setScrollOffset(scalarScrollerLocation_[0]);
}

void ScalarView::setScrollOffset(float f) {
    scrollOffset_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

void ScalarView::setScaleMenu() {
    scaleTitles_ = scalarScaleTitles(scalarType_);
    if (scalarType_ >= 0 && scalarType_ < 4)
        scaleIndex_ = scalarGainMenu_[static_cast<std::size_t>(scalarType_)];
}

void ScalarView::updatePlotType() {
    const std::int64_t index = plotTypeIndex_;
    if (index == scalarType_) return;
    if (scalarType_ >= 0 && scalarType_ < 4) {
        scalarScrollerLocation_[static_cast<std::size_t>(scalarType_)] = scrollOffset_;
        scalarGainMenu_[static_cast<std::size_t>(scalarType_)] = scaleIndex_;
    }
    scalarType_ = index;
    if (index >= 0 && index < 4) setScrollOffset(scalarScrollerLocation_[static_cast<std::size_t>(index)]);
    setScaleMenu();
}

void ScalarView::recompute() {
    updatePlotType();
    if (printView_ != nullptr) {
        printView_->selectPlotType(plotTypeIndex_);
        printView_->updatePlotType();
    }
}

void ScalarView::setupRXScale(std::int64_t index, float height) {
    const ScaleStep& s = kScales[scaleRow(index)][0];
    plotInfo_.pixelsPerMinorVerticalGrid = s.minor;
    plotInfo_.pixelsPerVerticalGrid = s.minor * s.factor;
    plotInfo_.unitsPerVerticalGrid = s.units;
    plotInfo_.y0 = plotInfo_.dataOffset = truncated(height * 0.5);
}

void ScalarView::setupSWRScale(std::int64_t index, float) {
    const ScaleStep& s = kScales[scaleRow(index)][1];
    plotInfo_.pixelsPerMinorVerticalGrid = s.minor;
    plotInfo_.pixelsPerVerticalGrid = s.minor * s.factor;
    plotInfo_.unitsPerVerticalGrid = s.units;
    plotInfo_.y0 = -plotInfo_.pixelsPerVerticalGrid;
    plotInfo_.dataOffset = truncated(static_cast<double>(-plotInfo_.pixelsPerVerticalGrid) / s.units);
}

void ScalarView::setupReturnLossScale(std::int64_t index, float) {
    const ScaleStep& s = kScales[scaleRow(index)][2];
    plotInfo_.pixelsPerMinorVerticalGrid = s.minor;
    plotInfo_.pixelsPerVerticalGrid = s.minor * s.factor;
    plotInfo_.unitsPerVerticalGrid = s.units;
    plotInfo_.y0 = plotInfo_.dataOffset = 100000000;
}

void ScalarView::setupHorizontalScale(const std::vector<RXFSample>& samples, float width) {
    float fmax = 0, fmin = 1e12f;
    for (const RXFSample& s : samples) {
        fmax = std::max(fmax, s.frequency);
        fmin = std::min(fmin, s.frequency);
    }
    float span = fmax - fmin;
    float lo, hi;
    const std::size_t n = samples.size();
    if (n == 2 || n == 3) {
        lo = fmin - span / 2;
        hi = fmax + span / 2;
    } else if (n == 1) {
        const float f = fmin;
        span = f <= 1.01f ? 0.05f : f <= 30 ? f / 20 : f / 100;
        lo = f - span / 2;
        hi = f + span / 2;
    } else {
        lo = fmin - 0.01f * span;
        hi = fmax + 0.01f * span;
    }
    if (span < 0.001f) {
        lo -= 0.001f;
        hi += 0.001f;
    }
    if (plotInfo_.minFreq == lo && plotInfo_.maxFreq == hi && plotInfo_.width == width) return;
    plotInfo_.minFreq = lo;
    plotInfo_.maxFreq = hi;
    plotInfo_.width = width;

    const float t = std::log10(hi - lo);
    auto k = static_cast<std::int64_t>(t >= 0 ? std::trunc(t) : std::trunc(t - 1));
    const float decadeStep = static_cast<float>(std::pow(10.0, static_cast<double>(k)));
    float v = decadeStep;
    const float w = span / v;
    if (w <= 2) {
        v = 0.2f * decadeStep;
        k -= 1;
    } else if (w <= 4) {
        v = 0.5f * decadeStep;
        k -= 1;
    } else if (w >= 12) {
        v = 2 * decadeStep;
    }
    const auto decimals = static_cast<float>(std::max<std::int64_t>(0, -k));
    if (decimals != plotInfo_.decade) {
        plotInfo_.decade = decimals;
        plotInfo_.labelFormat = formatText("%c.%ldf", '%', static_cast<long>(decimals));
    }
    plotInfo_.frequencyLabelGrid = plotInfo_.pixelsPerFrequencyGrid = v;
    plotInfo_.firstFrequencyLabel = plotInfo_.firstFrequencyGrid =
        (static_cast<float>(truncated(lo / v)) + 1) * v;
    if (span / v > 6.1f) {
        plotInfo_.frequencyLabelGrid = 2 * v;
        plotInfo_.firstFrequencyLabel += v;
    }
}

void ScalarView::draw(platform::PDFConsumer& g, const ViewRect& bounds, bool drawBackgrounds) {
    setupFeedpointMenu();
    hasBackground_ = isScreen_ ? true : drawBackgrounds;
    lineWidth_ = (isScreen_ || hasBackground_) ? 1.2f : 2.0f;
    plotColor_ = {1, 0, 0, 1};
    alternatePlotColor_ = {0, 0, 1, 1};
    g.save();
    g.translate(bounds.x, bounds.y);
    drawChart(g, plotType(), bounds.width, bounds.height);
    g.restore();
}

void ScalarView::drawChart(platform::PDFConsumer& g, std::int64_t type, float width, float height) {
    viewHeight_ = height;
    updateFeedpointFromOutputContext();
    const std::int64_t f = selectedFeedpointFromMenu();
    if (numberOfFrequencies() == 0 || f < 0 || f > 63) {
        plotInfo_.hasData = false;
        if (aux_) {
            aux_->label(plotInfo_);
            aux_->setCaptionWithRXF(std::nullopt, z0(), type, std::nullopt, std::nullopt);
        }
        return;
    }
    std::vector<RXFSample>& samples = buildSamples(f);
    drawGrids(g, samples, type, scaleIndex_, width, height);
    drawData(g, samples, type, height);
}

void ScalarView::drawGrids(platform::PDFConsumer& g, const std::vector<RXFSample>& samples, std::int64_t type,
                           std::int64_t scale, float W, float H) {
    PlotInformation& info = plotInfo_;
    info.hasData = !samples.empty();
    if (!samples.empty() && (type != selectedType_ || scale != selectedScale_)) {
        selectedType_ = type;
        selectedScale_ = scale;
        info.height = H;
        if (type == kReturnLoss)
            setupReturnLossScale(scale, H);
        else if (type == kVSWR)
            setupSWRScale(scale, H);
        else
            setupRXScale(scale, H);
    }
    const platform::Color major = hasBackground_ ? kBlack : platform::Color{0, 0.2f, 0, 0.9f};
    const platform::Color minor = hasBackground_ ? kGray : platform::Color{0, 0.2f, 0, 0.5f};
    g.save();
    g.setdash({2, 1});
    if (info.hasData) {
        const std::int64_t step = info.pixelsPerVerticalGrid, minorStep = info.pixelsPerMinorVerticalGrid;
        const std::int64_t s = step < 0 ? truncated(H - 2) : info.y0;
        g.setStrokeColor(major);
        g.setlinewidth(0.8f);
        horizontalLine(g, static_cast<float>(s), W);
        for (int k = 1; k < kMaxLines && step != 0; ++k) {
            const auto y = static_cast<float>(s + k * step);
            if (!(y >= 0 && y < H)) {
                if ((step > 0 && y >= H) || (step < 0 && y < 0)) break;
                continue;
            }
            horizontalLine(g, y, W);
        }
        if (step > 0)
            for (int k = 1; k <= kMaxLines; ++k) {
                const auto y = static_cast<float>(info.y0 - k * step);
                if (!(y > 0)) break;
                if (y < H) horizontalLine(g, y, W);
            }
        g.setStrokeColor(minor);
        g.setlinewidth(0.5f);
        const auto onMajor = [&](std::int64_t sum) { return step != 0 && sum % step == 0; };
        for (int k = 1; k <= kMaxLines && minorStep != 0; ++k) {
            const std::int64_t sum = k * minorStep;
            const auto y = static_cast<float>(s + sum);
            if (minorStep > 0 && y >= H - 5) break;
            if (minorStep < 0 && y <= 0) break;
            if (y < 0 || onMajor(sum)) continue;
            horizontalLine(g, y, W);
        }
        if (minorStep > 0)
            for (int k = 1; k <= kMaxLines; ++k) {
                const std::int64_t sum = k * minorStep;
                const auto y = static_cast<float>(info.y0 - sum);
                if (!(y > 0)) break;
                if (y >= H || onMajor(sum)) continue;
                horizontalLine(g, y, W);
            }

        g.setdash({});
        g.setfont("System", 10.8f, kBlack);
        const auto label = [&](const std::string& text, float rightEdge, float y) {
            g.show(text, rightEdge - 5.1f * characters(text), y + 2);
        };
        const float units = info.unitsPerVerticalGrid;
        if (type == kVSWR) {
            float value = 1 - units;
            for (int k = 0; k < kMaxLines; ++k) {
                const auto y = static_cast<float>(info.y0 + k * step);
                if (y >= H - 10) break;
                label(formatText("%.1f : 1", static_cast<double>(value)), W - 11, y);
                value += units;
            }
        } else if (type == kReturnLoss) {
            std::int64_t value = 0;
            for (int k = 0; k < kMaxLines; ++k) {
                const float y = std::trunc(H - 2) + static_cast<float>(k * step);
                if (y < 0) break;
                label(formatText("%ld dB", static_cast<long>(value)), W - 16, y);
                value = truncated(static_cast<double>(value) + units + 0.01);
            }
        } else {
            std::int64_t value = 0;
            for (int k = 0; k < kMaxLines; ++k) {
                const auto y = static_cast<float>(info.y0 + k * step);
                if (y >= H - 10) break;
                label(formatText("%ld \u03a9", static_cast<long>(value)), W - 15, y);
                value = truncated(static_cast<double>(value) + units);
            }
            value = 0;
            for (int k = 1; k <= kMaxLines; ++k) {
                const auto y = static_cast<float>(info.y0 - k * step);
                if (!(y > 0)) break;
                value = truncated(static_cast<double>(value) - units);
                label(formatText("%ld \u03a9", static_cast<long>(value)), W - 18, y);
            }
        }
    }
    if (!samples.empty()) setupHorizontalScale(samples, W);
    if (info.hasData && info.maxFreq > info.minFreq) {
        g.setdash({2, 1});
        g.setStrokeColor(minor);
        g.setlinewidth(0.5f);
        for (int k = 0; k < 20; ++k) {
            const float f = info.firstFrequencyGrid + static_cast<float>(k) * info.pixelsPerFrequencyGrid;
            const float x = (f - info.minFreq) * info.width / (info.maxFreq - info.minFreq);
            if (x > W - 5) break;
            if (x <= 5) continue;
            g.newpath();
            g.moveto(std::trunc(x) + 0.5f, 0);
            g.lineto(std::trunc(x) + 0.5f, H);
            g.stroke();
        }
    }
    g.restore();
    if (aux_) aux_->label(info);
}

void ScalarView::drawCurve(platform::PDFConsumer& g, const std::vector<RXFSample>& samples,
                           const CubicRX& curve, bool reactance, std::int64_t type, float p, float q,
                           float o) {
    const PlotInformation& info = plotInfo_;
    const auto at = [&](float position, float frequency) {
        const DoublePair rx = curve.evaluate(position);
        const double v = reactance ? rx.second * z0() : scalarPlotValue(type, rx.first, rx.second, z0());
        return platform::PagePoint{(frequency - info.minFreq) * p, static_cast<float>(v) * q + o};
    };
    g.newpath();
    platform::PagePoint last = at(0, samples[0].frequency), evaluated = last;
    bool broken = !finite(last);
    if (!broken) g.moveto(last.x, last.y);
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        for (float t = 0.025f; t < 1.01f; t += 0.025f) {
            const float frequency = (1 - t) * samples[i].frequency + t * samples[i + 1].frequency;
            evaluated = at(static_cast<float>(i) + t, frequency);
            if (!finite(evaluated)) {
                broken = true;  // a point that is not a number breaks the curve here
                continue;
            }
            if (broken) {
                g.moveto(evaluated.x, evaluated.y);
            } else {
                if (pointDistance(evaluated.x, evaluated.y, last.x, last.y) <= 4) continue;
                g.lineto(evaluated.x, evaluated.y);
            }
            last = evaluated;
            broken = false;
        }
    }
    if (!broken && finite(evaluated) && pointDistance(evaluated.x, evaluated.y, last.x, last.y) > 0.5f)
        g.lineto(evaluated.x, evaluated.y);
    g.stroke();
}

void ScalarView::drawData(platform::PDFConsumer& g, std::vector<RXFSample>& samples, std::int64_t type,
                          float H) {
    if (context() == nullptr) return;
    const PlotInformation& info = plotInfo_;
    const float q =
        info.unitsPerVerticalGrid >= 0.01f
            ? std::fabs(static_cast<float>(info.pixelsPerVerticalGrid) / info.unitsPerVerticalGrid)
            : 1.0f;
    const float o = std::min(H - 2, static_cast<float>(info.dataOffset));
    const float p = info.maxFreq - info.minFreq >= 0.001f ? info.width / (info.maxFreq - info.minFreq) : 1.0f;
    const auto place = [&](float frequency, double value) {
        return platform::PagePoint{(frequency - info.minFreq) * p, static_cast<float>(value) * q + o};
    };
    g.save();
    g.setlinewidth(lineWidth_);
    if (samples.size() >= 4 && doInterpolate()) {
        CubicRX curve(static_cast<std::int64_t>(samples.size()), z0());
        curve.createInterpolants(samples);
        if (type == kResistanceReactance) {
            g.setRGB(alternatePlotColor_);
            g.setdash({2, 4});
            drawCurve(g, samples, curve, true, type, p, q, o);
            g.setdash({});
        }
        g.setRGB(plotColor_);
        drawCurve(g, samples, curve, false, type, p, q, o);
    }
    if (type == kResistanceReactance) {
        g.setRGB(alternatePlotColor_);
        for (const RXFSample& s : samples) {
            const platform::PagePoint c = place(s.frequency, s.rx.second * z0());
            g.newpath();
            g.arc(c.x, c.y, 3, 0, kFullCircle);
            g.fill();
        }
    }
    const FeedpointCacheEntry entry = *context()->selectedFeedpointCache();
    const bool anySelected = entry.frequency >= 0.001f;
    std::optional<RXFSample> selected;
    g.setRGB(plotColor_);
    for (RXFSample& s : samples) {
        const platform::PagePoint c =
            place(s.frequency, scalarPlotValue(type, s.rx.first, s.rx.second, z0()));
        s.viewLocation = {c.x, c.y};
        const bool isSelected = anySelected && s.frequencyIndex == entry.frequencyIndex;
        if (isSelected) selected = s;
        g.newpath();
        g.arc(c.x, c.y, isSelected ? 4 : 3, 0, kFullCircle);
        g.fill();
    }
    g.restore();
    if (aux_) aux_->setCaptionWithRXF(selected, z0(), type, plotColor_, alternatePlotColor_);
}

PickResult ScalarView::mouseDownInner(float x, float y) {
    const std::int64_t f = selectedFeedpointFromMenu();
    if (context() == nullptr || numberOfFrequencies() == 0 || f < 0 || f > 63) return PickResult::Ignored;
    return pickNearest(samples(f), x, y, [&](const RXFSample& s) {
        FeedpointCacheEntry entry = *context()->selectedFeedpointCache();
        entry.frequencyIndex = s.frequencyIndex;
        entry.frequency = row(s.frequencyIndex).frequency;
        entry.frequencies = numberOfFrequencies();
        entry.feedpointNumber = f;
        context()->setFeedpointCache(&entry, f);
    });
}

void AuxScalarView::setCaptionWithRXF(std::optional<RXFSample> sample, float z0, std::int64_t type,
                                      std::optional<platform::Color> mainColor,
                                      std::optional<platform::Color> altColor) {
    rxf_ = sample;
    z0_ = z0;
    plotType_ = type;
    mainColor_ = mainColor;
    altColor_ = altColor;
}

void AuxScalarView::draw(platform::PDFConsumer& g, const ViewRect& bounds, bool isScreen,
                         const PageChoices& choices) {
    if (!isScreen && !drawInfoForOffScreen_) return;
    const float W = bounds.width, H = bounds.height;
    const float s = H / 68;
    g.save();
    g.translate(bounds.x, bounds.y);
    hasBackground_ = isScreen ? true : choices.drawBackgrounds;
    g.newpath();
    g.rect(0, H - 16, W, 16);
    if (hasBackground_) {
        g.setRGB(kWhite);
        g.fill();
    } else {
        g.setRGB(kBlack);
        g.setlinewidth(1);
        g.stroke();
    }
    g.setfont("System", 10.8f, kBlack);
    if (plotInfo_ && plotInfo_->maxFreq > plotInfo_->minFreq) {
        const PlotInformation& info = *plotInfo_;
        g.show("MHz", W - 35, H - 15);
        for (int k = 0; k < 12; ++k) {
            const float f = info.firstFrequencyLabel + static_cast<float>(k) * info.frequencyLabelGrid;
            const std::string text = formatText(info.labelFormat.c_str(), static_cast<double>(f));
            const float x =
                (f - info.minFreq) * info.width / (info.maxFreq - info.minFreq) - 3.1f * characters(text);
            if (x > W - 78) break;
            if (x <= 12) continue;
            g.show(text, x, H - 15);
        }
    }
    if (rxf_) {
        const float captionSize = 11 * std::pow(s, 0.2f);
        g.setfont("System", captionSize, kBlack);
        const float row1 = 33 * s - 4, row2 = 22 * s - 11;
        const double r = rxf_->rx.first, x = rxf_->rx.second;
        const std::complex<double> gamma = std::complex<double>(r - 1, x) / std::complex<double>(r + 1, x);
        const auto gm = static_cast<float>(std::abs(gamma));
        g.show(formatText("Frequency: %.3f MHz", static_cast<double>(rxf_->frequency)), 15, row1);
        if (x >= 0)
            g.show(formatText("Z = %.1f + i %.1f \u03a9", r * z0_, x * z0_), 200, row1);
        else
            g.show(formatText("Z = %.1f - i %.1f \u03a9", r * z0_, std::fabs(x) * z0_), 200, row1);
        g.show(formatText("VSWR %.2f : 1", gm > 0.99f ? 99.0 : static_cast<double>((1 + gm) / (1 - gm))), 390,
               row1);
        g.show(formatText("|Z| = %.1f \u03a9", std::sqrt(r * r + x * x) * z0_), 200, row2);
        g.show(
            formatText("Return loss = %.1f dB", -20 * std::log10(std::max(static_cast<double>(gm), 1e-40))),
            390, row2);
        if (drawInfoForOffScreen_) {
            static const std::array<const char*, 4> titles{"", "|Z| Plot", "VSWR Plot", "Return Loss Plot"};
            if (plotType_ >= 1 && plotType_ <= 3) {
                g.show(titles[static_cast<std::size_t>(plotType_)], 15, row2);
            } else if (plotType_ == 0 && mainColor_ && altColor_) {
                float shift = 0;
                if (hasBackground_) {
                    g.setRGB(kWhite);
                    g.newpath();
                    g.rect(15, 22 * s - 14, 110, 17);
                    g.fill();
                    shift = 8;
                    g.setfont("System", 10.8f, kBlack);
                }
                g.show("R", 15 + shift, row2);
                g.show("X", 70 + shift, row2);
                g.setlinewidth(1.4f);
                g.setRGB(*mainColor_);
                g.newpath();
                g.moveto(30 + shift, row2 + 5);
                g.lineto(53 + shift, row2 + 5);
                g.stroke();
                g.setRGB(*altColor_);
                g.setdash({4, 2});
                g.newpath();
                g.moveto(85 + shift, row2 + 5);
                g.lineto(108 + shift, row2 + 5);
                g.stroke();
                g.setdash({});
            }
        }
    }
    g.restore();
}

ScalarPrintFrames scalarPrintFrames(std::optional<float> aspect, bool drawFilenames) {
    const float h = aspect ? std::trunc(*aspect * 598 + 0.4f) : 514;
    const float F = drawFilenames ? 40 : 2;
    return {{0, 0, 598, 71 + h + F}, {0, 70 + F, 598, h}, {0, F, 598, 70}, {0, 0, 598, F}};
}

}  // namespace kalvor
