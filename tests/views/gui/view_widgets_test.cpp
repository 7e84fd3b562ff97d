// The tab widgets headless: they paint through the QPainter back end, hand clicks to the
// scenes with y turned up, and turn the scalar chart's scroll fraction round for Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollArea>
#include <QScrollBar>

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

TEST(ViewWidgets, PatternTabsPaint) {
    kalvor::PatternTab azimuth(false);
    azimuth.resize(600, 660);
    EXPECT_FALSE(azimuth.grab().isNull());
    kalvor::Pattern3dTab surface;
    surface.resize(600, 640);
    EXPECT_FALSE(surface.grab().isNull());
}

}  // namespace
