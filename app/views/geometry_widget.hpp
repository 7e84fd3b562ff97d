#pragma once
// The geometry tab's widget: paints GeometryView's scene and turns Qt's mouse events
// (y down, buttons and modifiers) into the view's y-up handlers; shows the open hand
// while the picture is dragged.

#include <QWidget>

#include "views/geometry_view.hpp"

namespace kalvor {

class GeometryWidget : public QWidget {
public:
    GeometryWidget(GeometryView& view, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    float upY(double y) const { return static_cast<float>(height() - y); }

    GeometryView& view_;
    bool dragging_ = false;
};

}  // namespace kalvor
