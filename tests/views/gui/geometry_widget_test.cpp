#include "views/geometry_widget.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "views/wire_current_widget.hpp"

namespace {

// One placed vertical wire of two segments through the middle of the view.
std::vector<kalvor::WireArray> verticalWire() {
    kalvor::WireArray wire;
    for (int i = 0; i < 2; ++i) {
        auto e = std::make_shared<kalvor::OutputGeometryElement>();
        kalvor::GeometryInfo* g = e->info();
        g->tag = 1;
        g->segment = i + 1;
        const auto set = [](kalvor::GeometryCoord& c, float z) {
            c.z = c.w = c.w0 = z;
        };
        set(g->end[0], -0.6f + 0.6f * static_cast<float>(i));
        set(g->end[1], 0.6f * static_cast<float>(i));
        set(g->coord, -0.3f + 0.6f * static_cast<float>(i));
        g->current = 1;
        g->placed = true;
        wire.push_back(e);
    }
    return {wire};
}

TEST(GeometryWidget, PaintsSegmentsAndARightClickSelectsAndShowsThePanel) {
    const std::vector<platform::Color> magnitude(256, platform::Color{1, 0, 0, 1});
    const std::vector<platform::Color> phase(16384, platform::Color{0, 0, 1, 1});
    kalvor::GeometryView view({magnitude, phase});
    kalvor::WireCurrent current;
    kalvor::WireCurrentPanel panel(current);
    view.setCurrentView(&current);
    view.updateWithArray(verticalWire(), {}, {}, {}, {}, nullptr);
    view.refreshCurrents(kalvor::GeometryView::kMagnitude, 0, 0, 1, {});  // from the side: z is up

    kalvor::GeometryWidget widget(view);
    widget.resize(400, 400);
    const QImage picture = widget.grab().toImage();
    // The wire runs up the middle in the magnitude colour (red); the corner stays white.
    EXPECT_EQ(picture.pixelColor(200, 150), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(350, 380), QColor(255, 255, 255));

    // Qt's y runs down: a right click in the upper half selects the upper segment.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(200, 150), QPointF(200, 150), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &click);
    ASSERT_NE(view.selection(), nullptr);
    EXPECT_EQ(view.selection()->segment, 2);
    EXPECT_TRUE(current.active());
    (void)widget.grab();  // the redraw hands the wire to the panel and shows it
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(current.geometryArray().size(), 2u);
    panel.close();
    EXPECT_FALSE(current.active());
}

}  // namespace
