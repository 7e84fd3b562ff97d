// 3-D pattern scene: vertex placement, colour ramps, automatic contrast and the
// back-to-front painting order, asserted on the recording back end.
#include "views/pattern3d_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "view_fixtures.hpp"

namespace {

using kalvor::Pattern3dView;
using platform::RecordedOp;
using platform::RecordingSink;
using viewtest::PatternPoint;

// The full sphere on the view's own grid (theta every 2, phi every 3 degrees).
std::vector<PatternPoint> sphere(float (*gain)(float theta, float phi)) {
    // The grid has 91 rows and 121 columns, 11011 points in all, with phi 360 as a column of its
    // own beside phi 0. One gain fills all three gain fields.
    std::vector<PatternPoint> points;
    for (int t = 0; t <= 180; t += 2)
        for (int p = 0; p <= 360; p += 3) {
            const float g = gain(static_cast<float>(t), static_cast<float>(p));
            points.push_back({static_cast<float>(t), static_cast<float>(p), g, g, g});
        }
    return points;
}

// Clamping the sine at 0.01 gives a floor of 20 * log10(0.01) = -40 dB, so the logarithm never
// meets the zero at the pole. At theta 90 the gain is about 0 dB.
float dipole(float theta, float) { return 20 * std::log10(std::max(0.01f, std::sin(theta * 0.0174533f))); }

void draw(Pattern3dView& view, RecordingSink& sink) {
    platform::PDFConsumer g(sink, 600, 600);
    view.draw(g, {0, 0, 600, 600}, true, {});
}

TEST(Pattern3dView, TenPointsDrawOnlyTheBackground) {
    struct Case {
        int points;
        bool surface;
    } cases[] = {{10, false}, {11, true}};
    for (const Case& c : cases) {
        std::vector<PatternPoint> points;
        // Even i goes to theta 0 and odd i to theta 2, while phi advances by 3 after each pair: i
        // = 10 gives theta 0, phi 15. Only the fifth field holds 1.5, so the text checked below
        // also shows which gain is read by default.
        for (int i = 0; i < c.points; ++i)
            points.push_back(
                {2.0f * static_cast<float>(i % 2), 3.0f * static_cast<float>(i / 2), 0, 0, 1.5f});
        Pattern3dView view;
        view.setPattern(viewtest::makePattern(points));
        RecordingSink sink;
        draw(view, sink);
        EXPECT_EQ(sink.hasText("Max gain = 1.50 dBi"), c.surface) << c.points;
        EXPECT_EQ(!sink.ofKind(RecordedOp::Kind::Fill).empty(), c.surface) << c.points;
    }
}

TEST(Pattern3dView, PolarizationPairsShowTheTotalGain) {
    for (std::int64_t p : {5, 6}) {
        Pattern3dView view;
        view.setGainPolarization(p);
        EXPECT_EQ(view.gainPolarization(), 2);
    }
}

TEST(Pattern3dView, NodePlacement) {
    // Theta 181 still lands in row 90, the last of the grid. Theta 182 belongs to row 91 and is
    // dropped, which leaves row 2, from the point at theta 4, as the last one.
    struct Case {
        float theta, phi;
        int lastRow;
    } cases[] = {{181, 30, 90}, {182, 30, 2}};
    for (const Case& c : cases) {
        // Eleven copies of one point pass the ten-point limit but fill a single node, so the two
        // points added next decide the last row.
        std::vector<PatternPoint> points(11, PatternPoint{2, 0, 0, 0, 0});
        points.push_back({4, 0, 0, 0, 0});
        points.push_back({c.theta, c.phi, 0, 0, 0});
        Pattern3dView view;
        view.setPattern(viewtest::makePattern(points));
        RecordingSink sink;
        draw(view, sink);
        EXPECT_EQ(view.lastRow(), c.lastRow) << c.theta;
    }
    // Phi 360 lands in column 120, which then repeats column 0.
    std::vector<PatternPoint> points(11, PatternPoint{90, 0, 0, 0, 0});
    // This point is 20 dB down, so its own power would be about 0.31 against 1 in column 0. Equal
    // values show that the seam column is overwritten, which closes the surface.
    points.push_back({90, 360, 0, 0, -20});
    Pattern3dView view;
    view.setPattern(viewtest::makePattern(points));
    RecordingSink sink;
    draw(view, sink);
    EXPECT_FLOAT_EQ(view.node(45, 120).power, view.node(45, 0).power);
    EXPECT_FLOAT_EQ(view.node(45, 120).x, view.node(45, 0).x);
}

TEST(Pattern3dView, Ramps) {
    Pattern3dView view;
    view.setContrast(1.5f);
    // Entry 256 repeats entry 255, so an index of exactly 256 still gives the top colour instead
    // of reading past the table.
    ASSERT_EQ(view.rampSize(), 257u);
    EXPECT_EQ(view.rampColor(255), (platform::Color{0, 1, 0.7f, 1}));
    EXPECT_EQ(view.rampColor(256), view.rampColor(255));
    view.setPlotType(1);
    EXPECT_EQ(view.plotType(), 1);
    const platform::Color top = view.rampColor(255);
    EXPECT_FLOAT_EQ(top.r, 1);
    EXPECT_FLOAT_EQ(top.g, 1);
    EXPECT_FLOAT_EQ(top.b, 0.9f);
}

TEST(Pattern3dView, GainColouringAndAutomaticContrast) {
    // Upper half at the maximum, lower half 20 dB down: half the shades are below 0.85,
    // so they are raised to the power 0.5^0.1.
    Pattern3dView view;
    view.setPlotType(1);
    view.setPattern(viewtest::makePattern(sphere([](float t, float) { return t < 89 ? 0.0f : -20.0f; })));
    RecordingSink sink;
    draw(view, sink);
    EXPECT_FLOAT_EQ(view.node(10, 5).power, 1);
    const float low = static_cast<float>(std::pow(1.059998, -20.0));
    EXPECT_FLOAT_EQ(view.node(60, 5).power, low);
    EXPECT_NEAR(view.node(10, 5).shade, 1, 1e-6);
    // The exponent 0.5^0.1 is about 0.933 and lifts the shade from 0.312 to about 0.337. The
    // node's power keeps its value, since contrast acts on the shade alone.
    EXPECT_NEAR(view.node(60, 5).shade, std::pow(low, std::pow(0.5, 0.1)), 1e-5);
}

TEST(Pattern3dView, NoShadeBelowThresholdDarkensTheSurface) {
    // Every shade at or above 0.85: the exponent is huge and all but the brightest go dark.
    Pattern3dView view;
    view.setPlotType(1);
    view.setPattern(viewtest::makePattern(sphere([](float t, float) { return t < 89 ? 0.0f : -2.0f; })));
    RecordingSink sink;
    draw(view, sink);
    // Two dB down is 1.059998^-2, about 0.89, so the premise holds and the near-zero shade comes
    // from the exponent. A shade of 1 stays 1 under any exponent.
    EXPECT_GE(view.node(60, 5).power, 0.85f);
    EXPECT_LT(view.node(60, 5).shade, 1e-6f);
    EXPECT_FLOAT_EQ(view.node(10, 5).shade, 1);
}

TEST(Pattern3dView, FacetsArePaintedBackToFront) {
    Pattern3dView view;
    view.setContrast(1.5f);
    view.setAngle(30);
    view.setPattern(viewtest::makePattern(sphere(dipole)));
    RecordingSink sink;
    draw(view, sink);
    // Each facet is known by its four projected corners; its depth key is the sum of theirs.
    const float ox = 0.5f * 600.0f, oy = 0.5f * 600.0f, s = 0.46f * 600.0f;
    // Maps a facet's four projected corners to its depth. The constants above put the origin at
    // the frame's centre and make one unit 276 wide, so x = 1 lands at 576. They must match the
    // view's own projection, or the lookups below find nothing.
    std::map<std::tuple<long, long, long, long>, float> keys;
    // Rounding to 1/64 turns coordinates into whole numbers that can be compared exactly. The
    // factor is far above the largest scaled y of this canvas, 600 * 64 = 38400, so x and y cannot
    // mix.
    const auto id = [](float x, float y) { return std::lround(x * 64) * 1000003 + std::lround(y * 64); };
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 120; ++j) {
            const auto& a = view.node(i, j);
            const auto& b = view.node(i + 1, j);
            const auto& c = view.node(i + 1, j + 1);
            const auto& d = view.node(i, j + 1);
            keys[{id(ox + s * a.x, oy + s * a.y), id(ox + s * b.x, oy + s * b.y),
                  id(ox + s * c.x, oy + s * c.y), id(ox + s * d.x, oy + s * d.y)}] = a.z + b.z + c.z + d.z;
        }
    float lo = 1e9f, hi = -1e9f;
    for (const auto& [k, v] : keys) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The order has to be right only to within one of about 128 depth slices, so facets in the
    // same slice may come in either order. The added 1 keeps the width above zero when the depths
    // are all equal.
    const float bin = (hi - lo + 1) / 127.99f;
    float last = -1e9f;
    std::size_t painted = 0;
    for (const auto* op : sink.ofKind(RecordedOp::Kind::Fill)) {
        const auto& p = op->path[0].points;
        if (p.size() != 4) continue;
        const auto found =
            keys.find({id(p[0].x, p[0].y), id(p[1].x, p[1].y), id(p[2].x, p[2].y), id(p[3].x, p[3].y)});
        ASSERT_NE(found, keys.end());
        // A larger sum is nearer to the viewer. Comparing with the largest key so far, not the
        // previous one, stops small backward steps from adding up.
        EXPECT_GE(found->second, last - bin);
        last = std::max(last, found->second);
        ++painted;
    }
    EXPECT_EQ(painted, 90u * 120u);  // every facet, the nearest ones included
    EXPECT_TRUE(sink.hasText("Max gain = 0.00 dBi"));
}

float isotropic(float, float) { return 0; }
float upperLobe(float theta, float) { return theta < 90 ? 0.0f : -40.0f; }

// Every facet of the surface lies inside the view's frame, whatever the frame's shape,
// place and the viewing azimuth, on screen and on paper (where the footer and the
// azimuth caption lie below the frame).
TEST(Pattern3dView, TheSurfaceStaysInsideItsFrameAtEveryAngle) {
    const struct {
        kalvor::ViewRect frame;
        bool screen;
    } cases[] = {{{0, 0, 600, 600}, true},
                 {{0, 28, 600, 600}, false},  // the printed page's frame
                 {{20, 10, 800, 300}, true},
                 {{5, 40, 250, 700}, false}};
    float (*const gains[])(float, float) = {isotropic, upperLobe};
    for (const auto& c : cases)
        for (auto gain : gains)
            for (int angle : {0, 40, 95, 180, 265, 330}) {
                Pattern3dView view;
                view.setAngle(static_cast<float>(angle));
                view.setPattern(viewtest::makePattern(sphere(gain)));
                RecordingSink sink;
                platform::PDFConsumer g(sink, 900, 800);
                view.draw(g, c.frame, c.screen, {});
                const kalvor::ViewRect& f = c.frame;
                std::size_t corners = 0;
                for (const auto* op : sink.ofKind(RecordedOp::Kind::Fill))
                    for (const auto& sub : op->path)
                        for (const auto& p : sub.points) {
                            ++corners;
                            ASSERT_TRUE(p.x >= f.x && p.x <= f.x + f.width && p.y >= f.y && p.y <= f.y + f.height)
                                << f.x << "," << f.y << " " << f.width << "x" << f.height << " angle " << angle
                                << ": corner at " << p.x << "," << p.y;
                        }
                // An empty recording would pass the loop above unnoticed. The full grid has 10800
                // facets with 43200 corners, so 4000 is a loose lower limit.
                EXPECT_GT(corners, 4000u);
            }
}

TEST(Pattern3dView, PrintFramesAndCaption) {
    // The caption ends at 27, one unit below the view, whose top edge at 628 is the container's
    // height. Passing true makes the container 38 higher.
    const auto plain = kalvor::pattern3dPrintFrames(false);
    EXPECT_EQ(plain.container, (kalvor::ViewRect{0, 0, 600, 628}));
    EXPECT_EQ(plain.view, (kalvor::ViewRect{0, 28, 600, 600}));
    EXPECT_EQ(plain.caption, (kalvor::ViewRect{0, 2, 600, 25}));
    EXPECT_EQ(kalvor::pattern3dPrintFrames(true).container, (kalvor::ViewRect{0, 0, 600, 666}));
    for (bool screen : {true, false}) {
        RecordingSink sink;
        platform::PDFConsumer g(sink, 600, 25);
        kalvor::drawAux3dView(g, {0, 0, 600, 25}, screen, {}, 45);
        EXPECT_EQ(sink.hasText("Azimuth angle = 45 degrees"), !screen);
    }
}

}  // namespace
