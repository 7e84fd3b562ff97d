// Painting and clicks of a scene widget (see scene_widget.hpp).
#include "views/scene_widget.hpp"

#include <QMouseEvent>

#include "platform/gui/page_targets.hpp"

namespace kalvor {

SceneWidget::SceneWidget(Paint paint, Click click, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)), click_(std::move(click)) {}

void SceneWidget::paintEvent(QPaintEvent*) {
    const ViewRect bounds{0, 0, static_cast<float>(width()), static_cast<float>(height())};
    platform::paintScene(*this, [&](platform::PDFConsumer& g) {
        if (paint_) paint_(g, bounds);
    });
}

void SceneWidget::mousePressEvent(QMouseEvent* event) {
    lastDragPosition_ = event->position();
    if (!click_) return QWidget::mousePressEvent(event);
    const QPointF p = event->position();
    // Qt counts y from the top; the scenes count it from the bottom.
    if (click_(static_cast<float>(p.x()), static_cast<float>(height() - p.y()))) update();
    QWidget::mousePressEvent(event);
}

void SceneWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const QPointF p = event->position();
    const QPointF step = p - lastDragPosition_;
    lastDragPosition_ = p;
    drag_(static_cast<float>(step.x()), static_cast<float>(-step.y()));
}

}  // namespace kalvor
