// Smith chart scene: grid, SWR circle, curves and their gaps, dots, clicks and the
// caption strip, asserted on the recording back end.
#include "views/smith_chart.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "view_fixtures.hpp"

namespace {

using kalvor::PickResult;
using kalvor::SmithChartAuxView;
using kalvor::SmithChartView;
using platform::Color;
using platform::RecordedOp;
using platform::RecordingSink;
using viewtest::Impedance;
using viewtest::TableContext;

// The searches compare red, green and blue exactly, so these must equal the colours the view draws
// with.
const Color kBlue{0, 0, 1, 1};
const Color kSwrColor{0.5f, 0.3f, 0.1f, 1};
// A 600 x 600 chart: scale 1.25 about (300, 300).
constexpr float kScale = 1.25f;
// Turns chart units into page points. The chart radius of 200 units becomes 250 points, and the
// rim at u = -200 lies at x = 50.
platform::PagePoint page(float u, float v) { return {300 + kScale * u, 300 + kScale * v}; }

// A chart and its caption strip that know each other. The strip takes the view's address in its
// initialiser, so view is declared before aux, and a Chart is not copied. show() fills the table
// and updates the view; draw() records both pictures.
struct Chart {
    SmithChartView view;
    SmithChartAuxView aux{&view};
    std::shared_ptr<TableContext> context = std::make_shared<TableContext>();
    RecordingSink sink;
    RecordingSink auxSink;

    Chart() {
        view.setAuxView(&aux);
        view.setInterpolate(true);
    }
    // The final 50 is the reference impedance: a load of 50 + i 0 lands on the chart's centre.
    void show(const std::vector<double>& f, const std::vector<std::vector<Impedance>>& rows) {
        context->setRows(f, rows);
        view.updateWithContext(context, nullptr, 50);
    }
    // The size must remain 600 x 600, because page() and kScale are worked out for it. The sinks
    // are emptied so that counts cover one drawing.
    void draw() {
        sink.clear();
        platform::PDFConsumer g(sink, 600, 600);
        view.draw(g, {0, 0, 600, 600}, true);
        auxSink.clear();
        platform::PDFConsumer a(auxSink, 600, 52);
        aux.draw(a, {0, 0, 600, 52}, true, {});
    }
};

// A sweep of n frequencies over a resonance of feedpoint 0 (points well apart on the chart).
std::vector<std::vector<Impedance>> resonance(std::size_t n) {
    // Row i holds 40 + 5i ohms and a reactance of -60 + 30i, so the reactance crosses zero at row
    // 2, which is 50 + i 0, the centre of the chart.
    std::vector<std::vector<Impedance>> rows;
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back({{40.0 + 5.0 * static_cast<double>(i), -60.0 + 30.0 * static_cast<double>(i)}});
    return rows;
}

std::vector<double> steps(std::size_t n, double f0 = 14, double df = 0.1) {
    std::vector<double> f;
    for (std::size_t i = 0; i < n; ++i) f.push_back(f0 + df * static_cast<double>(i));
    return f;
}

TEST(SmithChart, SWRCircle) {
    // An SWR of 2 reflects (2 - 1) / (2 + 1) = 1/3, so its circle has a radius of 200 / 3 units,
    // or 83.3 points. For 1.05 the radius would be about 6 points, and no circle is drawn.
    struct Case {
        float swr;
        bool drawn;
    } cases[] = {{1.05f, false}, {2.0f, true}};
    for (const Case& c : cases) {
        Chart chart;
        chart.view.setSWRCircle(c.swr);
        chart.show(steps(1), {{{50, 0}}});
        chart.draw();
        const auto circles = viewtest::strokesIn(chart.sink, kSwrColor);
        ASSERT_EQ(circles.size(), c.drawn ? 1u : 0u) << c.swr;
        // With no circle there is no element 0 to measure.
        if (!c.drawn) continue;
        for (const auto& p : circles[0]->path[0].points)
            EXPECT_NEAR(std::hypot(p.x - 300, p.y - 300), kScale * 200.0f / 3, 0.05f);
    }
}

TEST(SmithChart, GridOuterCircleLabelsAndCaption) {
    Chart chart;
    // Nothing was shown first: the grid, its labels and the impedance caption do not need a
    // feedpoint table.
    chart.draw();
    bool outer = false;
    for (const auto* op : viewtest::strokesIn(chart.sink, {1, 0, 0, 1})) {
        const auto& pts = op->path[0].points;
        // The rim is found by its radius of 200 * 1.25 = 250 points, tested at the first and the
        // middle point. One point alone could also belong to a grid arc that ends on the rim, and
        // the size test skips short strokes.
        if (pts.size() > 8 && std::fabs(std::hypot(pts[0].x - 300, pts[0].y - 300) - 250) < 0.01f &&
            std::fabs(std::hypot(pts[pts.size() / 2].x - 300, pts[pts.size() / 2].y - 300) - 250) < 0.01f)
            outer = true;
    }
    EXPECT_TRUE(outer);
    // Reactance labels are padded to four characters, so the leading spaces are part of the
    // expected text.
    for (const char* text : {"10", " 0.2", "   0", " 5.0", "-0.2", "-5.0", "Zo = 50.0 ohms"})
        EXPECT_TRUE(chart.sink.hasText(text)) << text;
    for (const auto* op : chart.sink.ofKind(RecordedOp::Kind::Text)) EXPECT_EQ(op->font.name, "DejaVu Sans");
}

TEST(SmithChart, CurveNeedsFourSamplesAndInterpolation) {
    struct Case {
        std::size_t samples;
        bool interpolate;
        std::size_t curves;
    } cases[] = {{3, true, 0}, {4, true, 1}, {8, false, 0}};
    for (const Case& c : cases) {
        Chart chart;
        chart.view.setInterpolate(c.interpolate);
        chart.show(steps(c.samples), resonance(c.samples));
        chart.draw();
        EXPECT_EQ(viewtest::strokesIn(chart.sink, kBlue).size(), c.curves) << c.samples;
        // Each sample keeps its blue dot whether or not a curve joins them.
        EXPECT_EQ(viewtest::fillsIn(chart.sink, kBlue).size(), c.samples) << c.samples;
    }
}

TEST(SmithChart, SmartInterpolationLeavesTheBandGapOpen) {
    // Two bands, 14.0 to 14.3 and 21.0 to 21.3 MHz: the jump of 6.7 MHz stands out against steps
    // of 0.1.
    std::vector<double> f = steps(4, 14, 0.1);
    for (double x : steps(4, 21, 0.1)) f.push_back(x);
    for (bool smart : {false, true}) {
        Chart chart;
        chart.view.setSmartInterpolation(smart);
        chart.show(f, resonance(8));
        chart.draw();
        const auto curves = viewtest::strokesIn(chart.sink, kBlue);
        ASSERT_EQ(curves.size(), 1u);
        // The gap splits the path, not the stroke: with smart interpolation one curve has two
        // subpaths, without it a single one runs across the gap.
        EXPECT_EQ(curves[0]->path.size(), smart ? 2u : 1u) << smart;
    }
}

TEST(SmithChart, CurveBreaksAtPointsThatAreNotNumbers) {
    // Sample 15 lies beyond single precision's reach on the chart: the curve stops near it
    // and starts again beyond, with no point that is not a number.
    auto rows = resonance(30);
    // Both new parts are computed from the old reactance before the assignment takes place. This
    // keeps the loads between 40 and 60 ohms, well inside the chart.
    for (auto& r : rows) r[0] = {50 + 10 * std::sin(r[0].x), r[0].x / 3};
    // 5e21 ohms is 1e20 times the reference. That still fits a float, but its square, 1e40,
    // exceeds the limit of about 3.4e38.
    rows[15][0] = {5e21, 0};
    Chart chart;
    chart.show(steps(30), rows);
    chart.draw();
    const auto curves = viewtest::strokesIn(chart.sink, kBlue);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_GE(curves[0]->path.size(), 2u);
    EXPECT_TRUE(viewtest::allFinite(curves[0]->path));
}

TEST(SmithChart, ThinLinesPrintLighter) {
    // On paper the stroke alpha is 1.2 w^0.9 (at most 1); on screen every line is opaque.
    for (bool screen : {true, false}) {
        // The view is drawn bare, with no table and no strip, so the red strokes are those of the
        // grid.
        SmithChartView view;
        RecordingSink sink;
        platform::PDFConsumer g(sink, 600, 600);
        view.draw(g, {0, 0, 600, 600}, screen);
        bool thin = false, thick = false;
        for (const auto* op : viewtest::strokesIn(sink, {1, 0, 0, 1})) {
            // Recorded widths are in page points and the formula works in chart units, hence the
            // division. A width of 0.18 gives an alpha of about 0.26 on paper, and 0.65 about
            // 0.81.
            const float w = op->stroke.lineWidth / kScale;
            const float expected = screen ? 1.0f : std::min(1.0f, 1.2f * std::pow(w, 0.9f));
            EXPECT_NEAR(op->stroke.color.a, expected, 1e-4) << w;
            thin = thin || std::fabs(w - 0.18f) < 1e-4f;
            thick = thick || std::fabs(w - 0.65f) < 1e-4f;
        }
        // Requires both widths to occur, since the loop above would also pass with no strokes at
        // all.
        EXPECT_TRUE(thin && thick);
    }
}

TEST(SmithChart, Clicks) {
    // The dots are at the centre (50 ohms, row 0) and on the rim at u = -200 (a short, row 1).
    // From the centre, 5 units select, 20 beep and 40 do nothing. At -203 the click is 1.015 radii
    // out and still counts; at -206 it is 1.03 and does not.
    struct Case {
        float u, v;  // chart units
        PickResult result;
        std::int64_t row;
    } cases[] = {
        {5, 0, PickResult::Selected, 0},    {20, 0, PickResult::Beep, 0}, {40, 0, PickResult::Ignored, 0},
        {-203, 0, PickResult::Selected, 1},  // pulled onto the rim, next to the short
        {-206, 0, PickResult::Ignored, 0},   // beyond 1.02 of the radius
    };
    for (const Case& c : cases) {
        Chart chart;
        int beeps = 0;
        chart.view.setBeep([&] { ++beeps; });
        chart.show(steps(2), {{{50, 0}}, {{0, 0}}});
        chart.draw();
        // Starting from row 0 makes the expected row 1 proof that the click moved the selection.
        ASSERT_EQ(chart.context->selectedFeedpointCache()->frequencyIndex, 0);
        const platform::PagePoint p = page(c.u, c.v);
        EXPECT_EQ(chart.view.mouseDown(p.x, p.y), c.result) << c.u;
        EXPECT_EQ(chart.context->selectedFeedpointCache()->frequencyIndex, c.row) << c.u;
        EXPECT_EQ(beeps, c.result == PickResult::Beep ? 1 : 0) << c.u;
    }
}

TEST(SmithChart, SelectedDotAndCaptionStrip) {
    // The minus form spells out "ohms" while the plus form has the symbol, so both are listed. For
    // 50 - i 25 the reflection is 25 / 103.1 = 0.2425 and the VSWR 1.2425 / 0.7575 = 1.64. For 0.1
    // ohms it would be 500 and is shown as 99.00.
    struct Case {
        Impedance z;
        const char* text;
    } cases[] = {
        {{50, -25}, "Z = 50.0 - i 25.0 ohms (VSWR 1.64 : 1)"},
        {{50, 25}, "Z = 50.0 + i 25.0 \u03a9 (VSWR 1.64 : 1)"},
        {{50, 0}, "Z = 50.0 + i 0.0 \u03a9 (VSWR 1.00 : 1)"},
        {{0.1, 0}, "Z = 0.1 + i 0.0 \u03a9 (VSWR 99.00 : 1)"},
    };
    for (const Case& c : cases) {
        Chart chart;
        chart.show({7.1}, {{c.z}});
        chart.draw();
        EXPECT_TRUE(chart.auxSink.hasText(c.text)) << c.text;
        EXPECT_TRUE(chart.auxSink.hasText("Frequency : 7.100 MHz"));
        // The selected dot has its white centre.
        EXPECT_EQ(viewtest::fillsIn(chart.sink, {1, 1, 1, 1}).size(), 2u);  // background and donut hole
    }
}

TEST(SmithChart, OnlyFeedpointsUpToSixtyFourAndALegendOfSixteen) {
    // Declared before the chart, so the numbered colours are in place when the view first asks and
    // are removed only after the chart is gone.
    viewtest::NumberedColors colors;
    Chart chart;
    chart.view.setShowAll(true);
    // All 70 feedpoints share one point on the chart. That does no harm, because the test counts
    // fill operations and not visible dots.
    chart.show(steps(1), {std::vector<Impedance>(70, {50, 10})});
    chart.draw();
    std::size_t dots = 0;
    for (const auto* op : chart.sink.ofKind(RecordedOp::Kind::Fill)) {
        const int n = viewtest::colorNumber(op->color);
        // The green value of 0.5 marks a colour of the numbered reader and keeps the white and
        // other fills out of the count. The 64 dots have to share the numbers 1 to 16.
        if (op->color.g == 0.5f && n >= 1 && n <= 16) ++dots;
    }
    EXPECT_EQ(dots, 64u);
    // Index 64 is the first feedpoint past the limit.
    EXPECT_TRUE(chart.view.samples(64).empty());
    for (int i = 1; i <= 16; ++i) EXPECT_TRUE(chart.auxSink.hasText(std::to_string(i))) << i;
    EXPECT_FALSE(chart.auxSink.hasText("17"));
}

TEST(SmithChart, ReferenceDiscs) {
    Chart chart;
    auto reference = std::make_shared<TableContext>();
    reference->setSweep(1, 14, 0.1, {{50, 0}, {25, 25}});
    chart.context->setSweep(3, 14, 0.1, {{50, 0}});
    // The reference is passed as a plain pointer; the shared pointer above keeps it alive through
    // the drawing.
    chart.view.updateWithContext(chart.context, reference.get(), 50);
    chart.draw();
    // One light and one dark disc for each of the two reference feedpoints; the three frequencies
    // of the current table do not multiply them.
    EXPECT_EQ(viewtest::fillsIn(chart.sink, {0.85f, 0.85f, 0.85f, 1}).size(), 2u);
    EXPECT_EQ(viewtest::fillsIn(chart.sink, {0.25f, 0.25f, 0.25f, 1}).size(), 2u);
}

TEST(SmithChart, PrintFrames) {
    // From the bottom come the footer (0 or 40 points), the strip of 52, one point of space and
    // the square chart of 600: 0 + 52 + 1 + 600 = 653. File names lift everything by 40.
    struct Case {
        float strip;
        bool filenames;
        kalvor::ViewRect container, chart, strip_, footer;
    } cases[] = {
        {52, false, {0, 0, 600, 653}, {0, 53, 600, 600}, {0, 0, 600, 52}, {0, 0, 600, 0}},
        {52, true, {0, 0, 600, 693}, {0, 93, 600, 600}, {0, 40, 600, 52}, {0, 0, 600, 40}},
    };
    for (const Case& c : cases) {
        const auto f = kalvor::smithPrintFrames(c.strip, c.filenames);
        EXPECT_EQ(f.container, c.container);
        EXPECT_EQ(f.chart, c.chart);
        EXPECT_EQ(f.strip, c.strip_);
        EXPECT_EQ(f.footer, c.footer);
    }
}

}  // namespace
