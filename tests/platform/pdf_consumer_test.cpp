/*
 * Feeds drawing calls to a PDFConsumer and inspects what a RecordingSink receives: page
 * coordinates, stroke style, colour and text. Path calls gather points under the transform in
 * force, and a later stroke or fill hands them on as one operation, while show records text
 * directly. Each test or table case starts from a new sink and consumer, so no transform, colour
 * or path carries over.
 */
#include "platform/pdf_consumer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/recording_sink.hpp"

namespace {

using platform::PDFConsumer;
using platform::RecordedOp;
using platform::RecordingSink;
constexpr float kPi = std::numbers::pi_v<float>;

struct Scene {
    // Members are initialised in declaration order and g is built from the sink, so the sink has
    // to come first.
    RecordingSink sink;
    PDFConsumer g{sink, 200, 100};
};

TEST(PDFConsumer, TransformsMapUserPointsToPageAndSaveRestoresThem) {
    Scene s;
    s.g.save();
    s.g.translate(10, 20);
    s.g.scale(2);
    s.g.rotate(kPi / 2);
    s.g.moveto(1, 0);  // rotated to (0, 1), scaled to (0, 2), moved to (10, 22)
    s.g.lineto(0, 1);  // (-2, 0) -> (8, 20)
    s.g.setlinewidth(0.5f);
    s.g.setdash({2, 2, 6, 2});
    s.g.stroke();
    s.g.restore();
    s.g.moveto(1, 1);
    s.g.lineto(2, 2);
    s.g.stroke();

    const auto strokes = s.sink.ofKind(RecordedOp::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 2u);
    const auto& first = strokes[0]->path.at(0).points;
    EXPECT_NEAR(first[0].x, 10, 1e-5);
    EXPECT_NEAR(first[0].y, 22, 1e-5);
    EXPECT_NEAR(first[1].x, 8, 1e-5);
    EXPECT_NEAR(first[1].y, 20, 1e-5);
    // Widths and dashes are absolute user units, scaled with the transform.
    EXPECT_FLOAT_EQ(strokes[0]->stroke.lineWidth, 1.0f);
    EXPECT_EQ(strokes[0]->stroke.dashes, (std::vector<float>{4, 4, 12, 4}));
    // After restore: identity transform, solid line of width 1.
    EXPECT_EQ(strokes[1]->path.at(0).points.front(), (platform::PagePoint{1, 1}));
    EXPECT_TRUE(strokes[1]->stroke.dashes.empty());
    EXPECT_FLOAT_EQ(strokes[1]->stroke.lineWidth, 1.0f);
}

TEST(PDFConsumer, ArcsSweepTowardsIncreasingAngle) {
    struct Case {
        float t0, t1, sweep;
    };
    // An end angle below the start is reached by going on through a full turn: from pi/2 to 0 the
    // sweep is 1.5 pi, not a quarter turn back.
    for (const Case c : {Case{0, kPi / 2, kPi / 2}, Case{kPi / 2, 0, 1.5f * kPi}, Case{0, 2 * kPi, 2 * kPi}}) {
        Scene s;
        s.g.arc(50, 50, 10, c.t0, c.t1);
        s.g.stroke();
        const auto& pts = s.sink.ofKind(RecordedOp::Kind::Stroke).at(0)->path.at(0).points;
        ASSERT_GE(pts.size(), 3u);
        float swept = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const float a0 = std::atan2(pts[i - 1].y - 50, pts[i - 1].x - 50);
            const float a1 = std::atan2(pts[i].y - 50, pts[i].x - 50);
            float d = a1 - a0;
            // atan2 jumps between pi and -pi, so a step across that cut is brought back to the
            // short way round: from 3.1 to -3.1 the difference -6.2 becomes about 0.083. Without
            // this one step would count as almost a full turn backwards.
            if (d < -kPi) d += 2 * kPi;
            if (d > kPi) d -= 2 * kPi;
            EXPECT_GT(d, 0) << "t0 " << c.t0 << " t1 " << c.t1;
            swept += d;
            EXPECT_NEAR(std::hypot(pts[i].x - 50, pts[i].y - 50), 10, 0.06);
        }
        EXPECT_NEAR(swept, c.sweep, 1e-3);
    }
}

TEST(PDFConsumer, TextKeepsItsFontAndIsDrawnUprightAtTheMappedOrigin) {
    Scene s;
    s.g.setfont("AvenirNext-Medium", 8, {1, 0, 0, 1});
    s.g.translate(30, 40);
    s.g.rotate(kPi / 4);
    s.g.scale(2);
    s.g.show("Zo = 50.0 ohms", 0, 0);
    const auto texts = s.sink.ofKind(RecordedOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Zo = 50.0 ohms");
    EXPECT_EQ(texts[0]->font.name, "AvenirNext-Medium");
    // The transform's scale reaches the font size when the text is shown: 8 * 2 = 16, although the
    // font was set before scale(2).
    EXPECT_FLOAT_EQ(texts[0]->font.size, 16);
    EXPECT_EQ(texts[0]->color, (platform::Color{1, 0, 0, 1}));
    EXPECT_NEAR(texts[0]->at.x, 30, 1e-5);
    EXPECT_NEAR(texts[0]->at.y, 40, 1e-5);
    // The width stays in user units, so the font size is 8 here and not the scaled 16: 0.6 * 8 * 4
    // = 19.2.
    EXPECT_NEAR(s.g.stringWidth("Ω ab"), 0.6f * 8 * 4, 1e-4);  // code points, not bytes
}

TEST(PDFConsumer, ColourOperationsSplitFillAndStrokeAlpha) {
    Scene s;
    s.g.setRGBColor(0.2f, 0.4f, 0.6f, 0.5f);
    s.g.rect(0, 0, 10, 10);
    s.g.fill();
    s.g.rect(0, 0, 10, 10);
    s.g.stroke();
    // The fill is recorded opaque although the colour was set with alpha 0.5; the stroke below
    // keeps that alpha.
    EXPECT_EQ(s.sink.ofKind(RecordedOp::Kind::Fill).at(0)->color, (platform::Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(s.sink.ofKind(RecordedOp::Kind::Stroke).at(0)->stroke.color, (platform::Color{0.2f, 0.4f, 0.6f, 0.5f}));
    // A path is consumed by the painting operation.
    s.g.fill();
    EXPECT_EQ(s.sink.ofKind(RecordedOp::Kind::Fill).size(), 1u);
}

}  // namespace

namespace {

TEST(PDFConsumer, ANonFinitePointBreaksThePathAndNeverReachesTheSink) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> points;  // first moveto, then lineto
        // Points expected in each subpath, in order. A gap ends one subpath and the next finite
        // point opens another, so two finite points on either side of a NaN give {2, 2}. Gaps in a
        // row leave no empty subpath between them, and after a non-finite start the first finite
        // lineto serves as the moveto.
        std::vector<std::size_t> subpathSizes;
    };
    for (const Case& c : {Case{"finite", {{0, 0}, {1, 1}, {2, 2}}, {3}},
                          Case{"gap in the middle", {{0, 0}, {1, 1}, {nan, 1}, {2, 2}, {3, 3}}, {2, 2}},
                          Case{"two gaps in a row", {{0, 0}, {1, 1}, {inf, 0}, {0, nan}, {2, 2}, {3, 3}}, {2, 2}},
                          Case{"non-finite start", {{nan, nan}, {1, 1}, {2, 2}}, {2}}}) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        PDFConsumer g(sink, 100, 100);
        g.moveto(c.points[0].first, c.points[0].second);
        for (std::size_t i = 1; i < c.points.size(); ++i) g.lineto(c.points[i].first, c.points[i].second);
        g.stroke();
        const auto strokes = sink.ofKind(RecordedOp::Kind::Stroke);
        // The gaps split the path and not the painting: one stroke call stays one recorded
        // operation.
        ASSERT_EQ(strokes.size(), 1u);
        std::vector<std::size_t> sizes;
        for (const auto& sub : strokes[0]->path) {
            sizes.push_back(sub.points.size());
            for (const auto& p : sub.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        EXPECT_EQ(sizes, c.subpathSizes);
    }
}

}  // namespace
