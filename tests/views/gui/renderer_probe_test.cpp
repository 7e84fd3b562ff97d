// Pixel probes of the view scenes rendered through the QPainter back end, and PDFs of
// every print container.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <ctime>

#include "platform/gui/page_targets.hpp"
#include "platform/gui/print_container.hpp"
#include "view_fixtures.hpp"
#include "views/print_pages_qt.hpp"

namespace {

using viewtest::Impedance;
using viewtest::TableContext;

// Any pixel within `reach` of (x, y) (Qt's y, from the top) that passes the test.
template <typename Test>
bool near(const QImage& image, int x, int y, int reach, Test test) {
    // Scans a square of 2 * reach + 1 pixels a side, so reach 0 tests one pixel and reach 1 tests
    // nine. Coordinates are not clipped: the whole square has to lie inside the image.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (test(QColor(image.pixel(x + dx, y + dy)))) return true;
    return false;
}

// Compares red with the other channels instead of asking for one exact value, so edge pixels
// blended with the background still count.
bool reddish(const QColor& c) { return c.red() > 200 && c.red() - c.green() > 60 && c.red() - c.blue() > 60; }
bool blue(const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }

// Purely resistive loads at three frequencies. Against 50 ohms their reflections are -1/3, 0 and
// 1/3, so the dots lie on the real axis, the middle one at the centre.
std::shared_ptr<TableContext> threeRows() {
    auto c = std::make_shared<TableContext>();
    c->setRows({14.0, 14.1, 14.2}, {{{25, 0}}, {{50, 0}}, {{100, 0}}});
    return c;
}

// Equal gain all the way round at theta 90. Both phi 0 and phi 360 are included, 73 points in all,
// so the curve closes on itself.
kalvor::PatternPtr uniformCut() {
    std::vector<viewtest::PatternPoint> points;
    for (int phi = 0; phi <= 360; phi += 5) points.push_back({90, static_cast<float>(phi), 0, 0, 0});
    return viewtest::makePattern(points, 7);
}

kalvor::PatternPtr sphere() {
    std::vector<viewtest::PatternPoint> points;
    for (int t = 0; t <= 180; t += 2)
        for (int p = 0; p <= 360; p += 3) {
            // The gain follows sin(theta) in decibels: 0 at 90 degrees, about -6 at 30. The floor
            // of 0.01 stops it at -40, because at the poles the sine is zero or a rounding error
            // and has no usable logarithm.
            const float g = 20 * std::log10(std::max(0.01f, std::sin(static_cast<float>(t) * 0.0174533f)));
            points.push_back({static_cast<float>(t), static_cast<float>(p), g, g, g});
        }
    return viewtest::makePattern(points);
}

const kalvor::ViewRect kScreen{0, 0, 600, 600};

TEST(RendererProbe, SmithOuterCircleAndDotInItsColour) {
    kalvor::SmithChartView view;
    view.updateWithContext(threeRows(), nullptr, 50);
    // At 45 degrees the circle point is 250 * 0.7071 = 177 px from the centre on both axes, giving
    // column 477 and row 123. The dot is 250 / 3 = 83 px left of the centre, at column 217.
    const QImage image =
        platform::renderImage(600, 600, [&](platform::PDFConsumer& g) { view.draw(g, kScreen, true); });
    // Outer circle (radius 250 px about the centre) at 45 degrees, in the grid's red.
    EXPECT_TRUE(near(image, 477, 123, 1, reddish));
    // The 25-ohm dot (reflection -1/3) on the real axis, in feedpoint 1's blue.
    EXPECT_TRUE(near(image, 217, 300, 0, blue));
}

TEST(RendererProbe, PatternCurveInItsColour) {
    kalvor::PatternView view(kScreen, false);
    view.updatePatternWithArray({uniformCut()}, {}, {});
    // The probed point is 270 * 0.7071 = 191 px from the centre on both axes: column 491, row 109.
    // The blue test caps red and green and wants blue above 200, which the darker grid lines do
    // not reach.
    const QImage image =
        platform::renderImage(600, 600, [&](platform::PDFConsumer& g) { view.draw(g, kScreen, true, {}); });
    // A uniform cut is the unit circle (270 px): blue over the navy grid.
    EXPECT_TRUE(near(image, 491, 109, 1, blue));
    // A point 100 px right of the centre, well inside the curve, must not be blue: the cut is a
    // line and not a filled disc.
    EXPECT_FALSE(near(image, 400, 300, 0, blue));
}

TEST(RendererProbe, SurfaceFacetsInRampColours) {
    kalvor::Pattern3dView view;
    view.setContrast(1.5f);
    view.setAngle(30);
    view.setPattern(sphere());
    const QImage image =
        platform::renderImage(600, 600, [&](platform::PDFConsumer& g) { view.draw(g, kScreen, true, {}); });
    // Every third pixel both ways makes 40000 samples, so the limit of 2000 asks for the surface
    // on about a twentieth of the picture. In the ramp, blue is about 0.7 of green: green 200 goes
    // with a blue between 120 and 160.
    int ramp = 0;
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 600; x += 3) {
            const QColor c(image.pixel(x, y));
            if (c.red() < 20 && c.green() > 60 && std::abs(c.blue() - 0.7 * c.green()) < 20) ++ramp;
        }
    EXPECT_GT(ramp, 2000);
}

// Wider limits than the sampling test above, so darker and blended surface pixels are caught too
// when looking for strays.
bool rampColour(const QColor& c) { return c.red() < 20 && c.green() > 40 && std::abs(c.blue() - 0.7 * c.green()) < 25; }

// Surface pixels outside the rectangle [x0, x1) x [y0, y1) (Qt's rows, from the top).
int rampPixelsOutside(const QImage& image, int x0, int y0, int x1, int y1) {
    // The right and bottom bounds are exclusive, so an empty rectangle such as 0, 0, 0, 0 excludes
    // nothing and the whole image is counted.
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x < x0 || x >= x1 || y < y0 || y >= y1) && rampColour(QColor(image.pixel(x, y)))) ++outside;
    return outside;
}

TEST(RendererProbe, SurfaceStaysInsideItsFrameOnScreenAndOnPaper) {
    // The outline of the surface changes with the view angle, so the frame is checked at several
    // turns.
    for (int angle : {0, 70, 200}) {
        kalvor::Pattern3dView view;
        view.setContrast(1.5f);  // builds the green ramp
        view.setAngle(static_cast<float>(angle));
        view.setPattern(sphere());
        // The image is 50 px larger than the frame on each side. With a frame as large as the
        // image, an overflow would be cut off and go unnoticed.
        const QImage screen = platform::renderImage(
            700, 700, [&](platform::PDFConsumer& g) { view.draw(g, {50, 50, 600, 600}, true, {}); });
        // Guards the next check, which an empty picture would also pass. The limit is about a
        // fifth of the 490000 pixels.
        EXPECT_GT(rampPixelsOutside(screen, 0, 0, 0, 0), 100000) << angle;  // it is drawn
        EXPECT_EQ(rampPixelsOutside(screen, 50, 50, 650, 650), 0) << angle;

        // The printed page: nothing of the surface in the caption strip or the footer below it.
        kalvor::Pattern3dContainer page(view);
        const viewtest::FixedChoices choices(false, false, true, "test.kq");
        platform::PrintInfo info;
        // The page is set up before its width and height are read, since the image is made to that
        // size.
        ASSERT_TRUE(page.setUpWithPrintInfo(info, &choices));
        const auto width = static_cast<int>(page.width()), height = static_cast<int>(page.height());
        const QImage paper = platform::renderImage(width, height, [&](platform::PDFConsumer& g) {
            page.paint(g, std::tm{});
        });
        const auto frame = kalvor::pattern3dPrintFrames(true).view;
        // The frame's y counts up from the bottom of the page and image rows count down from the
        // top. With a page height of 700, y 100 and frame height 500, the allowed rows are 100 to
        // 599. The columns span the full width, so only overflow above and below is tested.
        const int top = height - static_cast<int>(frame.y + frame.height);
        EXPECT_EQ(rampPixelsOutside(paper, 0, top, width, height - static_cast<int>(frame.y)), 0) << angle;
    }
}

TEST(RendererProbe, ScalarDotInItsColour) {
    kalvor::ScalarView view;
    view.awake();
    auto c = std::make_shared<TableContext>();
    // With a single row the dot stands at mid-width. 200 points above the middle is row 300 - 200
    // = 100, counted from the top.
    c->setRows({14.1}, {{{50, 0}}});
    view.updateWithContext(c, nullptr, 50);
    const QImage image =
        platform::renderImage(600, 600, [&](platform::PDFConsumer& g) { view.draw(g, kScreen, true); });
    // 50 ohms on the "50 Ω" scale: 200 points above mid-height, mid-width.
    EXPECT_TRUE(near(image, 300, 100, 1, reddish));
}

TEST(RendererProbe, EveryContainerWritesAPdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    kalvor::SmithChartView smith;
    smith.updateWithContext(threeRows(), nullptr, 50);
    kalvor::ScalarView scalar;
    scalar.awake();
    scalar.updateWithContext(threeRows(), nullptr, 50);
    scalar.setupFeedpointMenu();
    // The elevation view gets no pattern, so the summary page is also printed with one plot left
    // without data.
    kalvor::PatternView azimuth(kScreen, false), elevation(kScreen, true);
    azimuth.updatePatternWithArray({uniformCut()}, {}, {});
    kalvor::Pattern3dView view3d;
    view3d.setPattern(sphere());
    kalvor::SmithChartContainer smithPage(smith);
    kalvor::ScalarContainer scalarPage(scalar, 0.6f);
    kalvor::PatternContainer patternPage(azimuth);
    kalvor::SummaryContainer summaryPage(azimuth, elevation, "Summary\n");
    kalvor::Pattern3dContainer page3d(view3d);
    const viewtest::FixedChoices choices(true, true, true, "test.kq");
    const std::pair<const char*, platform::PrintContainer*> pages[] = {{"smith", &smithPage},
                                                                       {"scalar", &scalarPage},
                                                                       {"pattern", &patternPage},
                                                                       {"summary", &summaryPage},
                                                                       {"3d", &page3d}};
    // One loop serves all the containers through their base class. A failed write or open ends the
    // test at once, and the name in the message tells which page it was.
    for (const auto& [name, page] : pages) {
        const QString path = dir.filePath(QString(name) + ".pdf");
        ASSERT_TRUE(kalvor::writeContainerPdf(path, *page, &choices)) << name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // The signature shows that a PDF was begun, and the size limit rejects a file holding
        // little more than a header.
        EXPECT_TRUE(file.read(5) == "%PDF-") << name;
        EXPECT_GT(file.size(), 1000) << name;
    }
}

}  // namespace
