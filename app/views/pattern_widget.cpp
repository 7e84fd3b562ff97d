// Pattern tab wiring (see pattern_widget.hpp).
#include "views/pattern_widget.hpp"

#include <QVBoxLayout>

namespace kalvor {

// Builds a tab in which painting the plot also produces the captions that the strip below it
// shows.
PatternTab::PatternTab(bool isElevation, QWidget* parent)
    : QWidget(parent), view_({0, 0, 600, 600}, isElevation) {
    // The 600-wide frame given above passes the view's width test for captions.
    view_.setAuxView(&aux_);
    plot_ = new SceneWidget(
        [this](platform::PDFConsumer& g, const ViewRect& r) {
            view_.draw(g, r, true, {});
            // Drawing the plot may have replaced the captions, so the strip must repaint.
            strip_->update();
        },
        {}, this);
    strip_ = new SceneWidget([this](platform::PDFConsumer& g, const ViewRect& r) { aux_.draw(g, r, true); },
                             {}, this);
    plot_->setMinimumSize(300, 300);
    strip_->setFixedHeight(52);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot_, 1);
    layout->addWidget(strip_);
}

void PatternTab::changed() {
    plot_->update();
    strip_->update();
}

}  // namespace kalvor
