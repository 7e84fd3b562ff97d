// The tab widgets headless: they paint through the QPainter back end, hand clicks to the
// scenes with y turned up, and turn the scalar chart's scroll fraction round for Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollArea>
#include <QAbstractButton>
#include <QImage>
#include <QScrollBar>
#include <QSpinBox>
#include <cmath>

#include "view_fixtures.hpp"
#include "views/pattern3d_widget.hpp"
#include "views/pattern_widget.hpp"
#include "views/scalar_widget.hpp"
#include "views/smith_chart_widget.hpp"

namespace {

using viewtest::TableContext;

void click(QWidget& w, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

TEST(ViewWidgets, SmithChartClickSelectsTheDotUnderThePointer) {
    int beeps = 0;
    kalvor::SmithChartTab tab([&] { ++beeps; });
    auto c = std::make_shared<TableContext>();
    c->setRows({14.0, 14.1}, {{{50, 0}}, {{0, 50}}});  // the centre, and +j1 at the top of the chart
    tab.updateWithContext(c, nullptr, 50);
    tab.chart().setFixedSize(600, 600);
    EXPECT_FALSE(tab.chart().grab().isNull());  // paints, selecting the middle row 0
    ASSERT_EQ(c->selectedFeedpointCache()->frequencyIndex, 0);
    click(tab.chart(), {300, 52});  // 2 px below the top dot, in Qt's coordinates
    EXPECT_EQ(c->selectedFeedpointCache()->frequencyIndex, 1);
    click(tab.chart(), {300, 80});  // 22 chart units away: a beep
    EXPECT_EQ(beeps, 1);
}

void wheel(QWidget& w, int notches) {  // positive: away from the user
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QWheelEvent event(at, w.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

TEST(ViewWidgets, ScalarScrollBarRunsTopDown) {
    kalvor::ScalarTab tab([] {});
    tab.resize(700, 500);
    tab.show();
    QApplication::processEvents();
    QScrollArea& area = *tab.findChild<QScrollArea*>();
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << tab.chart().height() << " " << area.viewport()->height();
    // The chart itself must sit where the bar says: its top edge `value` above the viewport's.
    const auto shownFrom = [&] { return -tab.chart().y(); };
    tab.plotTypeMenu().setCurrentIndex(kalvor::kReturnLoss);  // remembered fraction 1: the top
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(shownFrom(), 0);
    tab.plotTypeMenu().setCurrentIndex(kalvor::kVSWR);  // fraction 0: the bottom, VSWR 1 in view
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(shownFrom(), bar->maximum());
    EXPECT_FLOAT_EQ(tab.view().scrollOffset(), 0);
    // The wheel turned away from the user shows what lies above: higher VSWR.
    wheel(*area.viewport(), 2);
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_EQ(shownFrom(), bar->value());
    EXPECT_GT(tab.view().scrollOffset(), 0);
    wheel(*area.viewport(), -2);  // and back down to VSWR 1
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FLOAT_EQ(tab.view().scrollOffset(), 0);
    // Dragging the thumb a quarter of the way down from the top.
    bar->setValue(bar->maximum() / 4);
    EXPECT_EQ(shownFrom(), bar->maximum() / 4);
    EXPECT_NEAR(tab.view().scrollOffset(), 0.75f, 0.02f);
    // Each plot type comes back where it was left.
    tab.plotTypeMenu().setCurrentIndex(kalvor::kReturnLoss);
    tab.plotTypeMenu().setCurrentIndex(kalvor::kVSWR);
    EXPECT_EQ(shownFrom(), bar->maximum() / 4);
}

// A lobe towards phi = 0: turning the view changes the picture.
kalvor::PatternPtr lobe() {
    std::vector<viewtest::PatternPoint> points;
    for (int t = 0; t <= 180; t += 2)
        for (int p = 0; p <= 360; p += 3) {
            const float g = -20.0f * std::fabs(std::sin(static_cast<float>(p) * 0.00872665f));
            points.push_back({static_cast<float>(t), static_cast<float>(p), g, g, g});
        }
    return viewtest::makePattern(points);
}

void drag(QWidget& w, QPointF from, QPointF to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, w.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = from + (to - from) * (step / 4.0);
        QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, w.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
}

TEST(ViewWidgets, The3dControlsTurnAndShadeTheSurface) {
    kalvor::Pattern3dTab tab;
    tab.resize(600, 640);
    tab.view().setPattern(lobe());
    const QImage start = tab.surface().grab().toImage();
    // The azimuth field is wrapped once into 0 ... 359 and turns the view.
    const struct {
        int typed, shown;
    } angles[] = {{370, 10}, {-30, 330}, {359, 359}, {0, 0}};
    for (const auto& a : angles) {
        tab.azimuthField().setValue(a.typed);
        EXPECT_EQ(tab.azimuthField().value(), a.shown) << a.typed;
        EXPECT_FLOAT_EQ(tab.view().angle(), static_cast<float>(a.shown)) << a.typed;
    }
    tab.azimuthField().stepDown();  // the stepper below 0 comes round to 359
    EXPECT_EQ(tab.azimuthField().value(), 359);
    tab.azimuthField().setValue(90);
    EXPECT_FALSE(tab.surface().grab().toImage() == start);
    // Dragging 40 points to the right turns the view by 20 degrees.
    tab.azimuthField().setValue(0);
    drag(tab.surface(), {200, 300}, {240, 300});
    EXPECT_EQ(tab.azimuthField().value(), 20);
    EXPECT_FLOAT_EQ(tab.view().angle(), 20);
    EXPECT_FALSE(tab.surface().grab().toImage() == start);
    // The contrast slider counts tenths; the shading choice picks the colouring.
    tab.contrastSlider().setValue(30);
    EXPECT_FLOAT_EQ(tab.view().contrast(), 3.0f);
    tab.shading().button(1)->click();
    EXPECT_EQ(tab.view().plotType(), 1);
    tab.shading().button(0)->click();
    EXPECT_EQ(tab.view().plotType(), 0);
}

TEST(ViewWidgets, PatternTabsPaint) {
    kalvor::PatternTab azimuth(false);
    azimuth.resize(600, 660);
    EXPECT_FALSE(azimuth.grab().isNull());
    kalvor::Pattern3dTab surface;
    surface.resize(600, 640);
    EXPECT_FALSE(surface.grab().isNull());
}

}  // namespace
