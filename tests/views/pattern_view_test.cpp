// Polar pattern scene: grid rings, curve list and colours, polarization pairs, texts,
// captions and print frames, asserted on the recording back end.
#include "views/pattern_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "view_fixtures.hpp"

namespace {

using kalvor::AuxPatternView;
using kalvor::PatternPtr;
using kalvor::PatternView;
using platform::RecordedOp;
using platform::RecordingSink;

// An azimuth cut at elevation 0 with horizontal gain h and vertical gain v.
PatternPtr cut(double frequency, float h = 0, float v = -10) {
    // Theta 90 is elevation 0. The fifth field, the total gain, repeats h, so the default plot
    // follows h, while v, 10 dB lower by default, stays recognisable in the paired polarizations.
    std::vector<viewtest::PatternPoint> points;
    for (int phi = 0; phi < 360; phi += 10) points.push_back({90, static_cast<float>(phi), v, h, h});
    return viewtest::makePattern(points, frequency);
}

std::vector<PatternPtr> cuts(int n) {
    std::vector<PatternPtr> out;
    for (int i = 0; i < n; ++i) out.push_back(cut(7.0 + i));
    return out;
}

// Joins a plot to its caption strip and records each on its own sink. The view is given the
// address of a member, so a copied Plot would still feed the strip of the one it was copied from.
struct Plot {
    PatternView view{{0, 0, 600, 600}, false};
    AuxPatternView aux;
    RecordingSink sink, auxSink;
    Plot() { view.setAuxView(&aux); }
    // Both sinks are cleared first, so a second call does not count old strokes. The plot is drawn
    // before the strip, so captions it hands over are in place when the strip is painted.
    void draw(bool isScreen = true) {
        sink.clear();
        platform::PDFConsumer g(sink, 600, 600);
        view.draw(g, {0, 0, 600, 600}, isScreen, {});
        auxSink.clear();
        platform::PDFConsumer a(auxSink, 600, 52);
        aux.draw(a, {0, 0, 600, 52}, true);
    }
    // A line width of 1.2 tells curves from grid strokes, which are 0.45 wide. The result keeps
    // the painting order, which the tests index into. The pointers refer to recorded operations,
    // so fetch them again after another draw().
    std::vector<const RecordedOp*> curves() const {
        std::vector<const RecordedOp*> out;
        for (const auto* op : sink.ofKind(RecordedOp::Kind::Stroke))
            if (std::fabs(op->stroke.lineWidth - 1.2f) < 1e-4f) out.push_back(op);
        return out;
    }
};

// Works only for the 600 x 600 plot, with its centre at 300, 300 and the outer ring at 270. One
// point is enough because cut() has the same gain in each direction and so draws a circle.
float radiusOf(const RecordedOp& op) {
    const auto& p = op.path[0].points[0];
    return std::hypot(p.x - 300, p.y - 300) / 270;
}

TEST(PatternView, WithoutPatternsOnlyTheGrid) {
    Plot plot;
    plot.draw();
    EXPECT_TRUE(plot.curves().empty());
    EXPECT_FALSE(plot.sink.hasText("No data."));
    for (const char* ring : {"-2", "-13", "-40"}) EXPECT_TRUE(plot.sink.hasText(ring)) << ring;
}

TEST(PatternView, RingTablesFollowTheScale) {
    // The scale is the radius factor for one dB. At 1.118 a level of -30 dB lies at about 0.035 of
    // the full radius, at 1.042572 one of -70 dB at about 0.054, so a gentler scale has room for
    // deeper rings.
    struct Case {
        double rho;
        std::vector<std::int64_t> rings;
    } cases[] = {
        {1.118, {-1, -2, -3, -4, -5, -6, -8, -10, -13, -20, -30}},
        {1.059998, {-2, -4, -6, -8, -10, -13, -16, -20, -30, -40}},
        {1.042572, {-3, -6, -10, -15, -20, -30, -40, -50, -70}},
    };
    for (const Case& c : cases) {
        PatternView view({0, 0, 600, 600}, true);
        view.setGainScale(c.rho);
        EXPECT_EQ(view.rings(), c.rings) << c.rho;
    }
}

TEST(PatternView, ReferenceFirstGreyAndDashedThenPatternColours) {
    // Declared before the plot, so it is destroyed after it and the numbered colours last through
    // the drawing.
    viewtest::NumberedColors colors;
    Plot plot;
    // The arguments are the patterns, the reference and the previous patterns. The reference comes
    // second here but is painted first, so the pattern curves lie over it.
    plot.view.updatePatternWithArray(cuts(3), {cut(3.5)}, {});
    plot.draw();
    const auto curves = plot.curves();
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(curves[0]->stroke.dashes, (std::vector<float>{2, 2, 6, 2}));
    EXPECT_EQ(curves[0]->stroke.color, (platform::Color{0.3f, 0.3f, 0.3f, 1}));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(curves[static_cast<std::size_t>(k)]->stroke.dashes.empty());
        EXPECT_EQ(viewtest::colorNumber(curves[static_cast<std::size_t>(k)]->stroke.color),
                  k);  // colour k - 1
    }
    // Captions follow the order of the curves. The reference has index -1 because it takes no
    // pattern colour; the third pattern, at position 3, therefore has index 2.
    const auto& captions = plot.aux.captions();
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[0].text, "Reference");
    EXPECT_EQ(captions[0].colorIndex, -1);
    EXPECT_EQ(captions[1].text, "7.000 MHz  0.0 deg.");
    EXPECT_EQ(captions[3].colorIndex, 2);
    EXPECT_EQ(viewtest::fillsIn(plot.auxSink, {0, 0, 0, 1}).size(), 1u);  // the reference's black square
}

TEST(PatternView, PreviousTakesThePlaceOfTheReference) {
    Plot plot;
    // Both a reference and a previous cut are given, yet three curves are expected: the previous
    // one and two patterns. At -3 dB its radius is 1.059998^-3, about 0.84.
    plot.view.updatePatternWithArray(cuts(2), {cut(3.5)}, {cut(3.6, -3)});
    plot.draw();
    EXPECT_EQ(plot.aux.captions()[0].text, "Previous");
    const auto curves = plot.curves();
    ASSERT_EQ(curves.size(), 3u);
    // The previous cut is 3 dB down: drawn inside the unit circle.
    EXPECT_LT(radiusOf(*curves[0]), 0.9f);
}

TEST(PatternView, SixteenCurvesAndTwelveCaptions) {
    // The limit of 16 counts the reference, so with one present only 15 of the 20 patterns are
    // drawn. Only the reference is dashed here, which is how the two kinds are counted apart.
    struct Case {
        bool reference;
        std::size_t radiationCurves;
    } cases[] = {{false, 16}, {true, 15}};
    for (const Case& c : cases) {
        Plot plot;
        plot.view.updatePatternWithArray(
            cuts(20), c.reference ? std::vector<PatternPtr>{cut(3)} : std::vector<PatternPtr>{}, {});
        plot.draw();
        std::size_t dashed = 0;
        for (const auto* op : plot.curves()) dashed += op->stroke.dashes.empty() ? 0 : 1;
        EXPECT_EQ(plot.curves().size(), 16u);
        EXPECT_EQ(plot.curves().size() - dashed, c.radiationCurves);
        EXPECT_EQ(plot.auxSink.texts().size(), 12u);
    }
}

TEST(PatternView, PolarizationPairsDrawEachPatternTwice) {
    struct Case {
        std::int64_t polarization;
        std::size_t curves;
    } cases[] = {{2, 2}, {5, 4}, {6, 4}};
    for (const Case& c : cases) {
        viewtest::NumberedColors colors;
        Plot plot;
        plot.view.setGainPolarization(c.polarization);
        plot.view.updatePatternWithArray({cut(7), cut(8)}, {}, {});
        plot.draw();
        const auto curves = plot.curves();
        ASSERT_EQ(curves.size(), c.curves) << c.polarization;
        if (c.polarization != 5) continue;
        // Solid with dBh (at the maximum), then dashed (4, 2) with dBv, 10 dB down.
        EXPECT_TRUE(curves[0]->stroke.dashes.empty());
        EXPECT_EQ(curves[1]->stroke.dashes, (std::vector<float>{4, 2}));
        EXPECT_EQ(curves[0]->stroke.color, curves[1]->stroke.color);
        EXPECT_NEAR(radiusOf(*curves[0]), 1, 1e-3);
        // Both curves of a pair share one maximum: dBv at -10 dB lies at about 0.56 of the radius.
        // Scaling each curve to its own maximum would put both on the outer ring.
        EXPECT_NEAR(radiusOf(*curves[1]), std::pow(1.059998f, -10.0f), 1e-3);
    }
}

TEST(PatternView, Texts) {
    // The outer ring stands for the highest gain, hence "0 dB = 2.50 dBi" for h = 2.5. A
    // directivity of -1 means not computed and must not be printed as a number. Polarization
    // setting 9 falls back to "Total", and a cut holding only -999.99 counts as having no data.
    struct Case {
        const char* name;
        std::vector<PatternPtr> patterns;
        double directivity;
        std::int64_t polarizationSetting;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"gain and directivity",
         {cut(7, 2.5f)},
         3.2,
         2,
         {"0 dB = 2.50 dBi", "Directivity = 3.20 dB", "Polarization = Total"},
         {"No data."}},
        {"directivity not computed",
         {cut(7)},
         -1,
         6,
         {"Polarization = RHCP+LHCP"},
         {"Directivity = -1.00 dB"}},
        {"no data", {cut(7, -999.99f, -999.99f)}, -1, 9, {"No data.", "Polarization = Total"}, {}},
    };
    for (const Case& c : cases) {
        Plot plot;
        plot.view.updatePatternWithArray(c.patterns, {}, {});
        plot.view.setDirectivity(c.directivity);
        plot.view.setPolarizationSettingIndex(c.polarizationSetting);
        plot.draw();
        for (const auto& t : c.present) EXPECT_TRUE(plot.sink.hasText(t)) << c.name << ": " << t;
        for (const auto& t : c.absent) EXPECT_FALSE(plot.sink.hasText(t)) << c.name << ": " << t;
    }
}

TEST(PatternView, EmbeddedPlotHasNoRingLabelsOrCaptions) {
    PatternView view({0, 0, 298, 313}, true);
    AuxPatternView aux;
    view.setAuxView(&aux);
    view.setIsEmbedded(true);
    view.updatePatternWithArray(cuts(2), {}, {});
    RecordingSink sink;
    platform::PDFConsumer g(sink, 298, 313);
    view.draw(g, {0, 0, 298, 313}, false, {});
    EXPECT_FALSE(sink.hasText("-13"));
    // The strip is attached, so an empty list shows that the embedded view held its captions back.
    EXPECT_TRUE(aux.captions().empty());
}

// The small plots of the summary tab: their three info lines lie apart from each other
// and off the plot's ring, on screen and on paper, whatever the plot's shape.
TEST(PatternView, EmbeddedInfoLinesClearEachOtherAndTheRing) {
    const struct {
        kalvor::ViewRect rect;
        bool screen;
    } cases[] = {{{0, 0, 240, 240}, true},
                 {{0, 0, 360, 240}, true},
                 {{0, 0, 240, 330}, true},
                 {{299, 312, 298, 313}, false}};  // the printed summary's elevation plot
    for (const auto& c : cases) {
        PatternView view(c.rect, false);
        view.setIsEmbedded(true);
        view.updatePatternWithArray(cuts(1), {}, {});
        view.setDirectivity(2.15);
        RecordingSink sink;
        platform::PDFConsumer g(sink, 600, 700);
        view.draw(g, c.rect, c.screen, {});
        // The ring is the outermost grid stroke: its bounding box gives centre and radius.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        // Taking the extremes of all grid strokes finds the outer ring without knowing how the
        // view sizes it for each rectangle.
        for (const auto* op : sink.ofKind(RecordedOp::Kind::Stroke)) {
            if (std::fabs(op->stroke.lineWidth - 0.45f) > 1e-4f) continue;
            for (const auto& sub : op->path)
                for (const auto& p : sub.points) {
                    left = std::min(left, p.x), right = std::max(right, p.x);
                    bottom = std::min(bottom, p.y), top = std::max(top, p.y);
                }
        }
        const float cx = (left + right) / 2, cy = (bottom + top) / 2, r = (right - left) / 2;
        struct Box {
            std::string text;
            float x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        for (const auto* op : sink.ofKind(RecordedOp::Kind::Text)) {
            // The recorded position is the left end of the baseline, so the box reaches a quarter
            // of the font size below it and three quarters above.
            const float ascent = 0.75f * op->font.size, descent = 0.25f * op->font.size;
            boxes.push_back({op->text, op->at.x, op->at.y - descent, op->at.x + sink.textWidth(op->text, op->font),
                             op->at.y + ascent});
        }
        ASSERT_EQ(boxes.size(), 3u) << c.rect.width << "x" << c.rect.height;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            const std::string where =
                b.text + " in " + std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height);
            EXPECT_TRUE(b.x0 >= c.rect.x && b.x1 <= c.rect.x + c.rect.width && b.y0 >= c.rect.y &&
                        b.y1 <= c.rect.y + c.rect.height)
                << where;
            // The nearest distance is 0 along an axis on which the box spans the centre. With r =
            // 100, a box from 80 to 110 across and 0 to 10 up has nearest 80 and farthest about
            // 110.5, so it crosses the ring. A box must lie wholly outside or wholly inside, with
            // half a unit to spare.
            const float dx = std::max({b.x0 - cx, 0.0f, cx - b.x1}), dy = std::max({b.y0 - cy, 0.0f, cy - b.y1});
            const float nearest = std::hypot(dx, dy);
            const float farthest = std::hypot(std::max(std::fabs(b.x0 - cx), std::fabs(b.x1 - cx)),
                                              std::max(std::fabs(b.y0 - cy), std::fabs(b.y1 - cy)));
            EXPECT_TRUE(nearest > r + 0.5f || farthest < r - 0.5f) << where << " crosses the ring";
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& o = boxes[j];
                // A gap along one axis is enough to keep two boxes apart, and touching edges are
                // allowed.
                EXPECT_TRUE(b.x1 <= o.x0 || o.x1 <= b.x0 || b.y1 <= o.y0 || o.y1 <= b.y0)
                    << where << " overlaps " << o.text;
            }
        }
    }
}

TEST(PatternView, ColoursComeFromTheSettingsAtEachCall) {
    // Index k reads colour number k + 1. With 3 passed in, index 2 gives plain blue instead of a
    // numbered colour. Indices outside 0 to 15 give the first colour: -4 yields number 1, where
    // wrapping round would have yielded 13.
    viewtest::NumberedColors colors({3});
    const auto& shared = kalvor::PatternColors::sharedInstance();
    EXPECT_EQ(shared.color(2), (platform::Color{0, 0, 1, 1}));
    EXPECT_EQ(viewtest::colorNumber(shared.color(16)), 1);
    EXPECT_EQ(viewtest::colorNumber(shared.color(-4)), 1);
    EXPECT_EQ(viewtest::colorNumber(shared.color(3)), 4);
}

TEST(PatternView, PrintFrames) {
    const auto plain = kalvor::patternPrintFrames(false);
    // The pattern starts at 55, one unit above the strip's top edge at 54, and ends at the
    // container's height. File names add 38 to the height, and the footer takes the lowest 40.
    EXPECT_EQ(plain.container, (kalvor::ViewRect{0, 0, 600, 655}));
    EXPECT_EQ(plain.pattern, (kalvor::ViewRect{0, 55, 600, 600}));
    EXPECT_EQ(plain.strip, (kalvor::ViewRect{0, 2, 600, 52}));
    const auto named = kalvor::patternPrintFrames(true);
    EXPECT_EQ(named.container, (kalvor::ViewRect{0, 0, 600, 693}));
    EXPECT_EQ(named.footer, (kalvor::ViewRect{0, 0, 600, 40}));
    const auto summary = kalvor::summaryPrintFrames();
    EXPECT_EQ(summary.container, (kalvor::ViewRect{0, 0, 597, 625}));
    // The elevation plot ends exactly at the container's corner: 299 + 298 = 597 and 312 + 313 =
    // 625. The text box ends at 312, where that plot begins.
    EXPECT_EQ(summary.elevation, (kalvor::ViewRect{299, 312, 298, 313}));
    EXPECT_EQ(summary.text, (kalvor::ViewRect{10, 1, 583, 311}));
}

}  // namespace
