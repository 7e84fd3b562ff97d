/*
 * Forwards painting and mouse input to a GeometryView held by reference, which must outlive the
 * widget. A left press without control starts a drag that lasts until a button is released.
 * Presses repaint only when the view asks for it, drag moves always.
 */
#include "views/geometry_widget.hpp"

#include <QMouseEvent>
#include <QPalette>

#include "platform/gui/page_targets.hpp"

namespace kalvor {

GeometryWidget::GeometryWidget(GeometryView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setMinimumSize(300, 300);
    // The white underlays of the segments are drawn for a white picture.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Makes Qt fill the widget with the Window colour before paintEvent, so the scene starts on
    // white.
    setAutoFillBackground(true);
}

void GeometryWidget::paintEvent(QPaintEvent*) {
    platform::paintScene(*this, [&](platform::PDFConsumer& g) {
        view_.draw(g, ViewRect{0, 0, static_cast<float>(width()), static_cast<float>(height())}, true);
    });
}

void GeometryWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // On a Mac keyboard Qt reports the Control key as Meta; a control-click is a right click.
    const bool control = (event->modifiers() & Qt::MetaModifier) != 0;
    if (event->button() == Qt::RightButton) {
        view_.rightMouseDown(static_cast<float>(at.x()), upY(at.y()), shift);
    } else if (event->button() == Qt::LeftButton) {
        view_.mouseDown(static_cast<float>(at.x()), upY(at.y()), control, shift);
        if (!control) {
            dragging_ = true;
            setCursor(Qt::OpenHandCursor);
        }
    }
    if (view_.needsDisplay()) update();
}

void GeometryWidget::mouseMoveEvent(QMouseEvent* event) {
    // Moves with the right button held, or after a control-click, also arrive here and must not
    // pan.
    if (!dragging_) return;
    const QPointF at = event->position();
    view_.mouseDragged(static_cast<float>(at.x()), upY(at.y()));
    update();
}

void GeometryWidget::mouseReleaseEvent(QMouseEvent*) {
    // Releasing any button ends the drag, not just the left one.
    if (!dragging_) return;
    dragging_ = false;
    unsetCursor();
}

}  // namespace kalvor
