// Scalar plot scene: frequency axis, vertical scales and labels, plotted values, curves,
// dots, picking, the caption strip, the per-type memory and the print frames.
#include "views/scalar_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "view_fixtures.hpp"

namespace {

using kalvor::AuxScalarView;
using kalvor::PickResult;
using kalvor::RXFSample;
using kalvor::ScalarView;
using platform::Color;
using platform::RecordedOp;
using platform::RecordingSink;
using viewtest::Impedance;
using viewtest::TableContext;

// Only the frequency is set; the other fields keep their defaults, because the horizontal scale is
// worked out from a list of frequencies.
std::vector<RXFSample> at(std::vector<float> frequencies) {
    std::vector<RXFSample> out;
    for (float f : frequencies) {
        RXFSample s;
        s.frequency = f;
        out.push_back(s);
    }
    return out;
}

// Each value is from + step * i rather than a running sum, so rounding does not build up:
// range(3.5, 0.1, 6) ends at 3.5 + 0.5 = 4.0.
std::vector<float> range(float from, float step, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(from + step * static_cast<float>(i));
    return out;
}

// A main plot wired to its caption strip, with a recording sink for each. A test calls show()
// first and then draw(), and reads the sinks afterwards. The view is given the address of the
// sibling member aux, so a Plot stays where it was built and is not copied.
struct Plot {
    ScalarView view;
    AuxScalarView aux;
    std::shared_ptr<TableContext> context = std::make_shared<TableContext>();
    RecordingSink sink, auxSink;
    // Height of the main plot in points, read again at each draw(), so a test can change it after
    // construction.
    float height = 800;
    Plot() {
        view.awake();
        view.setAuxView(&aux);
        view.setInterpolate(true);
    }
    void show(const std::vector<double>& f, const std::vector<std::vector<Impedance>>& rows) {
        context->setRows(f, rows);
        view.updateWithContext(context, nullptr, 50);
    }
    // The type is chosen and the scene recomputed before anything is drawn. Both sinks are emptied
    // first, so what a test counts belongs to the latest draw alone.
    void draw(std::int64_t type = 0) {
        view.selectPlotType(type);
        view.recompute();
        sink.clear();
        platform::PDFConsumer g(sink, 600, height);
        view.draw(g, {0, 0, 600, height}, true);
        auxSink.clear();
        platform::PDFConsumer a(auxSink, 600, 68);
        aux.draw(a, {0, 0, 600, 68}, true, {});
    }
};

TEST(ScalarView, FrequencyAxis) {
    // The margins follow from the sample count. One sample gets a share of its own frequency, 14.1
    // * 0.025 = 0.3525 either side; three samples get half their span, 1 MHz; from four on it is 1
    // % of the span, 0.03 for 10 to 13. Two samples at one frequency have no span and still get
    // 0.001 either side, so the axis never has zero width.
    struct Case {
        const char* name;
        std::vector<float> frequencies;
        float min, max;
        const char* format;
        float firstGrid, grid;
    } cases[] = {
        {"one at 14.1 MHz", {14.1f}, 13.7475f, 14.4525f, "%.1f", 13.8f, 0.1f},
        {"one at 0.5 MHz", {0.5f}, 0.475f, 0.525f, "%.2f", 0.48f, 0.01f},
        {"one at 50 MHz", {50}, 49.75f, 50.25f, "%.1f", 49.8f, 0.1f},
        {"three samples", {10, 11, 12}, 9, 13, "%.1f", 9.2f, 0.2f},
        {"four samples", {10, 11, 12, 13}, 9.97f, 13.03f, "%.1f", 10, 0.5f},
        {"two at one frequency", {10, 10}, 9.999f, 10.001f, "%.4f", 9.9991f, 0.0002f},
        {"3.5 to 4.0 MHz", range(3.5f, 0.1f, 6), 3.495f, 4.005f, "%.1f", 3.5f, 0.1f},
        {"1 to 30 MHz", range(1, 1, 30), 0.71f, 30.29f, "%.0f", 5, 5},
    };
    for (const Case& c : cases) {
        ScalarView view;
        view.setupHorizontalScale(at(c.frequencies), 598);
        const auto& info = view.plotInfo();
        EXPECT_NEAR(info.minFreq, c.min, 1e-4) << c.name;
        EXPECT_NEAR(info.maxFreq, c.max, 1e-4) << c.name;
        EXPECT_EQ(info.labelFormat, c.format) << c.name;
        // The tolerance stays below the finest grid step of the table, 0.0002, so a grid that
        // starts one whole step off still fails.
        EXPECT_NEAR(info.firstFrequencyGrid, c.firstGrid, 1.5e-4) << c.name;
        // The field is compared with the grid step in MHz, not with a pixel count: 5 for the sweep
        // from 1 to 30 MHz.
        EXPECT_NEAR(info.pixelsPerFrequencyGrid, c.grid, 1e-5) << c.name;
    }
}

// The axis runs from 0.71 to 30.29 MHz. The 25 lies at 24.29 / 29.58 = 0.82 of the width and is
// labelled; the 30 lies at 0.99, past the limit of (600 - 78) / 600 = 0.87, and is left out.
TEST(ScalarView, AxisLabelsOfASweep) {
    Plot plot;
    std::vector<double> f;
    for (int i = 1; i <= 30; ++i) f.push_back(i);
    plot.show(f, std::vector<std::vector<Impedance>>(30, {{50, 0}}));
    plot.draw();
    for (const char* label : {"5", "10", "25", "MHz"}) EXPECT_TRUE(plot.auxSink.hasText(label)) << label;
    EXPECT_FALSE(plot.auxSink.hasText("30"));  // beyond width - 78
}

TEST(ScalarView, PlottedValues) {
    // r and x are normalised to the 50 ohms passed below, so r = 2 plots as 100 ohms and 0.6 + i
    // 0.8 as a magnitude of 1 * 50. Two cases pin limits: a VSWR of a million is held near 19996,
    // and a perfect match, whose logarithm would be minus infinity, at -800 dB. A 3:1 load
    // reflects (3 - 1) / (3 + 1) = 0.5, about -6.02 dB.
    struct Case {
        const char* name;
        std::int64_t type;
        double r, x, value, tolerance;
    } cases[] = {
        {"resistance", 0, 2, 1, 100, 1e-9},
        {"magnitude", 1, 0.6, 0.8, 50, 1e-9},
        {"VSWR of 2", 2, 2, 0, 2, 1e-5},
        {"VSWR limit", 2, 1e6, 0, 19996, 1},
        {"return loss of a match", 3, 1, 0, -800, 1e-9},
        {"return loss of 3:1", 3, 3, 0, 20 * std::log10(0.5), 1e-9},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(kalvor::scalarPlotValue(c.type, c.r, c.x, 50), c.value, c.tolerance) << c.name;
}

TEST(ScalarView, CaptionStrip) {
    // The strip has its own limits and signs. Return loss is shown positive although the plotted
    // value is -800, and a VSWR above 99 is shown as 99.00: 0.01 ohms against 50 would be 5000.
    // For 50 - i 50 the reflection is 50 / 111.8 = 0.447, so the VSWR is 1.447 / 0.553 = 2.62.
    struct Case {
        Impedance z;
        std::vector<std::string> texts;
    } cases[] = {
        {{50, 0},
         {"Frequency: 7.100 MHz", "Z = 50.0 + i 0.0 \u03a9", "VSWR 1.00 : 1", "|Z| = 50.0 \u03a9",
          "Return loss = 800.0 dB"}},
        {{50, -50}, {"Z = 50.0 - i 50.0 \u03a9", "|Z| = 70.7 \u03a9", "VSWR 2.62 : 1"}},
        {{0.01, 0}, {"VSWR 99.00 : 1"}},
    };
    for (const Case& c : cases) {
        Plot plot;
        plot.show({7.1}, {{c.z}});
        plot.draw();
        for (const auto& t : c.texts) EXPECT_TRUE(plot.auxSink.hasText(t)) << t;
    }
}

TEST(ScalarView, CurvesNeedFourSamplesAndInterpolation) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        std::size_t samples;
        bool interpolate;
        std::int64_t type;
        // Expected numbers of strokes; the colours of the same names above are what the strokes
        // are searched by. Type 0 draws a red and a blue curve, type 2 a red one only.
        std::size_t red, blue;
    } cases[] = {{3, true, 0, 0, 0}, {4, true, 0, 1, 1}, {4, true, 2, 1, 0}, {6, false, 0, 0, 0}};
    for (const Case& c : cases) {
        Plot plot;
        plot.view.setInterpolate(c.interpolate);
        std::vector<double> f;
        std::vector<std::vector<Impedance>> rows;
        for (std::size_t i = 0; i < c.samples; ++i) {
            f.push_back(14 + 0.1 * static_cast<double>(i));
            // Resistance and reactance both change from sample to sample, so neither curve is flat
            // and the dots do not coincide.
            rows.push_back({{30.0 + 10.0 * static_cast<double>(i), -40.0 + 20.0 * static_cast<double>(i)}});
        }
        plot.show(f, rows);
        plot.draw(c.type);
        const auto redCurves = viewtest::strokesIn(plot.sink, red);
        const auto blueCurves = viewtest::strokesIn(plot.sink, blue);
        EXPECT_EQ(redCurves.size(), c.red) << c.samples;
        EXPECT_EQ(blueCurves.size(), c.blue) << c.samples;
        if (!blueCurves.empty()) {
            // The dashes tell the second curve from the solid one even where colour is lost.
            EXPECT_EQ(blueCurves[0]->stroke.dashes, (std::vector<float>{2, 4}));
        }
        // Main dots: one per sample, the selected one (the middle row) larger.
        EXPECT_EQ(viewtest::fillsIn(plot.sink, red).size(), c.samples);
        // Dots do not depend on interpolation or on the four-sample minimum; blue ones appear for
        // type 0 alone, as the blue curve does.
        EXPECT_EQ(viewtest::fillsIn(plot.sink, blue).size(), c.type == 0 ? c.samples : 0u);
    }
}

TEST(ScalarView, CurveBreaksAtPointsThatAreNotNumbers) {
    // Near sample 15 the plotted resistance is beyond single precision: the curve stops
    // there and starts again beyond, with no point that is not a number.
    Plot plot;
    std::vector<double> f;
    std::vector<std::vector<Impedance>> rows;
    for (int i = 0; i < 30; ++i) {
        f.push_back(1 + 10 * i);
        // The largest float is about 3.4e38, so 1e39 fits the table's double but becomes infinite
        // in single precision. The other rows stay between 45 and 55 ohms.
        rows.push_back({{i == 15 ? 1e39 : 50.0 + 5 * std::sin(i), 0}});
    }
    plot.show(f, rows);
    plot.draw();
    const auto curves = viewtest::strokesIn(plot.sink, {1, 0, 0, 1});
    // A break starts a new subpath within the same stroke, so there is still one curve operation
    // and the gap shows as two or more subpaths.
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_GE(curves[0]->path.size(), 2u);
    EXPECT_TRUE(viewtest::allFinite(curves[0]->path));
}

TEST(ScalarView, VerticalLabelsAndTheirCaps) {
    Plot plot;
    plot.show({14, 14.1}, {{{50, 0}}, {{60, 0}}});
    plot.draw();
    // Scale "50 Ω": zero at mid-height, 50 ohms per 200 points.
    for (const char* label : {"0 \u03a9", "50 \u03a9", "-50 \u03a9"})
        EXPECT_TRUE(plot.sink.hasText(label)) << label;
    // 100 ohms would lie 400 points above the middle, right on the top edge of the 800-point plot.
    EXPECT_FALSE(plot.sink.hasText("100 \u03a9"));

    Plot tall;
    // At 200 points per label, as above, this height would hold 500 labels, so the cap has to act.
    tall.height = 100000;
    tall.show({14, 14.1}, {{{50, 0}}, {{60, 0}}});
    tall.view.selectScale(5);
    tall.draw();
    std::size_t labels = 0, lines = 0;
    // Counting in the main sink keeps the strip's own ohm captions out of the total.
    for (const auto& t : tall.sink.texts()) labels += t.find("\u03a9") != std::string::npos ? 1 : 0;
    // A scale line is recognised as a two-point stroke with equal y at both ends. Frequency lines
    // differ in y, and two samples are too few for a curve.
    for (const auto* op : tall.sink.ofKind(RecordedOp::Kind::Stroke))
        lines +=
            (op->path[0].points.size() == 2 && op->path[0].points[0].y == op->path[0].points[1].y) ? 1 : 0;
    EXPECT_EQ(labels, 200u);
    EXPECT_LE(lines, 400u);
}

TEST(ScalarView, ReturnLossAndVSWRScalesStartAtTheirEnds) {
    // Both quantities have a natural end: 0 dB is total reflection and 1.0 : 1 a perfect match.
    // The scale has to show that end and count away from it, with return loss labelled as positive
    // numbers.
    struct Case {
        std::int64_t type;
        const char* first;
        const char* second;
    } cases[] = {{3, "0 dB", "10 dB"}, {2, "1.0 : 1", "2.0 : 1"}};
    for (const Case& c : cases) {
        Plot plot;
        plot.show({14, 14.1}, {{{50, 0}}, {{60, 0}}});
        plot.draw(c.type);
        EXPECT_TRUE(plot.sink.hasText(c.first)) << c.type;
        EXPECT_TRUE(plot.sink.hasText(c.second)) << c.type;
    }
}

TEST(ScalarView, TypeSwitchRestoresScaleAndScroll) {
    // Without a context the view still has scales and scroll offsets, so the memory can be checked
    // with no data. Each type starts from its own default offset: 0.5 for type 0, 0 for type 2 and
    // 1 for type 3.
    ScalarView view;
    view.awake();
    EXPECT_EQ(view.scaleTitles()[3], "50 \u03a9");
    EXPECT_FLOAT_EQ(view.scrollOffset(), 0.5f);
    view.selectPlotType(2);
    view.recompute();
    EXPECT_EQ(view.scaleTitles()[1], "4.0 : 1");
    EXPECT_EQ(view.scaleIndex(), 3);
    EXPECT_FLOAT_EQ(view.scrollOffset(), 0);
    // These choices belong to type 2. Type 3 must still open with its own defaults, and the return
    // to type 2 must bring back 1 and 0.3.
    view.selectScale(1);
    view.setScrollOffset(0.3f);
    view.selectPlotType(3);
    view.recompute();
    EXPECT_EQ(view.scaleTitles()[0], "60 dB");
    EXPECT_EQ(view.scaleIndex(), 3);
    EXPECT_FLOAT_EQ(view.scrollOffset(), 1);
    view.selectPlotType(2);
    view.recompute();
    EXPECT_EQ(view.scaleIndex(), 1);
    EXPECT_FLOAT_EQ(view.scrollOffset(), 0.3f);
}

TEST(ScalarView, FallingSweepIsDrawnRisingAndClicksPickTheirRow) {
    Plot plot;
    plot.show({14.4, 14.3, 14.2, 14.1, 14.0}, {{{30, 0}}, {{40, 0}}, {{50, 0}}, {{60, 0}}, {{70, 0}}});
    plot.draw();
    const auto& samples = plot.view.samples(0);
    // Stops the test here on a wrong count, since front() below needs a sample to return.
    ASSERT_EQ(samples.size(), 5u);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GT(samples[i].frequency, samples[i - 1].frequency);
        EXPECT_GT(samples[i].viewLocation.first, samples[i - 1].viewLocation.first);
    }
    // The leftmost dot is 14.0 MHz, row 4 of the table.
    const auto& left = samples.front();
    // Five points off the dot still selects it, while 20 points off only beeps. The neighbouring
    // dot is roughly 145 points away, so it cannot take the click.
    EXPECT_EQ(plot.view.mouseDown(static_cast<float>(left.viewLocation.first),
                                  static_cast<float>(left.viewLocation.second) + 5),
              PickResult::Selected);
    // The index is the row in the table, not the place in the sorted samples, which would be 0
    // here.
    EXPECT_EQ(plot.context->selectedFeedpointCache()->frequencyIndex, 4);
    EXPECT_NEAR(plot.context->selectedFeedpointCache()->frequency, 14.0, 1e-5);
    EXPECT_EQ(plot.view.mouseDown(static_cast<float>(left.viewLocation.first),
                                  static_cast<float>(left.viewLocation.second) + 20),
              PickResult::Beep);
}

TEST(ScalarView, PrintFrames) {
    // The frames stack upwards from the footer: 2 points without file names or 40 with them, then
    // the strip of 70, then the chart, plus one point at the top. With an aspect of 0.5 the chart
    // is 598 * 0.5 = 299 high and the page 2 + 70 + 299 + 1 = 372. Without an aspect the chart is
    // 514 high.
    struct Case {
        std::optional<float> aspect;
        bool filenames;
        kalvor::ViewRect container, chart, strip, footer;
    } cases[] = {
        {0.5f, false, {0, 0, 598, 372}, {0, 72, 598, 299}, {0, 2, 598, 70}, {0, 0, 598, 2}},
        {std::nullopt, true, {0, 0, 598, 625}, {0, 110, 598, 514}, {0, 40, 598, 70}, {0, 0, 598, 40}},
    };
    for (const Case& c : cases) {
        const auto f = kalvor::scalarPrintFrames(c.aspect, c.filenames);
        EXPECT_EQ(f.container, c.container);
        EXPECT_EQ(f.chart, c.chart);
        EXPECT_EQ(f.strip, c.strip);
        EXPECT_EQ(f.footer, c.footer);
    }
}

}  // namespace
