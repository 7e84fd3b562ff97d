#pragma once
// A widget that paints one scene builder with the QPainter back end and hands clicks to
// it in view coordinates (y up, as the scene draws), so every result view's widget is
// the builder plus a few lines of wiring.

#include <QWidget>
#include <functional>

#include "platform/pdf_consumer.hpp"
#include "views/view_geometry.hpp"

namespace kalvor {

class SceneWidget : public QWidget {
  public:
    using Paint = std::function<void(platform::PDFConsumer&, const ViewRect&)>;
    // Answers whether the click changed something to redisplay.
    using Click = std::function<bool(float x, float y)>;
    // A left-button drag step: the pointer's movement since the last step (y up).
    using Drag = std::function<void(float dx, float dy)>;

    explicit SceneWidget(Paint paint, Click click = {}, QWidget* parent = nullptr);
    void setDrag(Drag drag) { drag_ = std::move(drag); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    Paint paint_;
    Click click_;
    Drag drag_;
    QPointF lastDragPosition_;
};

}  // namespace kalvor
