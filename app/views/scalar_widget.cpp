// Scalar tab wiring (see scalar_widget.hpp).
#include "views/scalar_widget.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "views/feedpoint_menu_widget.hpp"

namespace kalvor {

// Builds the tab's controls and keeps the menus, the scroll bar and `view_`, which holds the
// chosen settings, in step. A menu change is put into the view, then recompute() pushes the
// checkbox state, recalculates, reads the menus back and repaints. Scrolling runs both ways
// between the bar and the view's fraction, and `scrollingToView_` marks moves made by the code so
// they are not taken for the user's. Painting the chart also schedules the strip, which draws from
// `aux_`, the object handed to the view at the start.
ScalarTab::ScalarTab(std::function<void()> beep, QWidget* parent) : QWidget(parent) {
    view_.setAuxView(&aux_);
    view_.setBeep(std::move(beep));
    plotType_ = new QComboBox(this);
    plotType_->addItems({QStringLiteral("R and X"), QStringLiteral("|Z|"), QStringLiteral("VSWR"),
                         QStringLiteral("Return Loss")});
    scale_ = new QComboBox(this);
    feedpoint_ = new QComboBox(this);
    interpolate_ = new QCheckBox(QStringLiteral("Interpolate"), this);
    strip_ = new SceneWidget(
        [this](platform::PDFConsumer& g, const ViewRect& r) { aux_.draw(g, r, true, {}); }, {}, this);
    strip_->setFixedHeight(68);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chart_ = new SceneWidget(
        [this](platform::PDFConsumer& g, const ViewRect& r) {
            view_.draw(g, r, true);
            strip_->update();
        },
        [this](float x, float y) { return view_.mouseDown(x, y) == PickResult::Selected; });
    // chart_ was made without a parent; setWidget() hands it to the scroll area, which owns and
    // deletes it from here on.
    scroll_->setWidget(chart_);
    scroll_->viewport()->installEventFilter(this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(plotType_);
    controls->addWidget(scale_);
    controls->addWidget(feedpoint_);
    controls->addWidget(interpolate_);
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(strip_);
    layout->addWidget(scroll_, 1);

    view_.awake();
    syncMenus();
    connect(plotType_, &QComboBox::currentIndexChanged, this, [this](int type) {
        view_.selectPlotType(type);
        recompute();
    });
    connect(scale_, &QComboBox::currentIndexChanged, this, [this](int index) {
        view_.selectScale(index);
        recompute();
    });
    connect(feedpoint_, &QComboBox::currentIndexChanged, this, [this](int index) {
        view_.feedpointMenu().selected = index;
        recompute();
    });
    connect(interpolate_, &QCheckBox::toggled, this, [this] { recompute(); });
    // Qt's scroll value 0 is the top of the chart; the view's fraction 0 is its bottom.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const int maximum = scroll_->verticalScrollBar()->maximum();
        // A maximum of 0 means there is nothing to scroll and would divide by zero. With a maximum
        // of 300, value 75 gives the fraction 0.75.
        if (maximum > 0 && !scrollingToView_)
            view_.setScrollOffset(1.0f - static_cast<float>(value) / static_cast<float>(maximum));
    });
}

void ScalarTab::updateWithContext(std::shared_ptr<OutputContext> context, const OutputContext* reference,
                                  float z0) {
    view_.updateWithContext(std::move(context), reference, z0);
    view_.setupFeedpointMenu();
    syncFeedpointMenu(*feedpoint_, view_.feedpointMenu());
    // The strip needs no call here, as the chart's paint callback schedules it.
    chart_->update();
}

float ScalarTab::aspect() const {
    const QSize s = scroll_->viewport()->size();
    // A viewport 800 wide and 688 high gives 0.86, which is also the answer while the width is
    // still zero.
    return s.width() > 0 ? static_cast<float>(s.height()) / static_cast<float>(s.width()) : 0.86f;
}

void ScalarTab::recompute() {
    view_.setInterpolate(interpolate_->isChecked());
    view_.recompute();
    syncMenus();
    scrollToView();
    chart_->update();
    strip_->update();
}

void ScalarTab::syncMenus() {
    // Without the blockers setCurrentIndex() would run the menu handlers, which call recompute()
    // and so come back here.
    const QSignalBlocker blockType(*plotType_), blockScale(*scale_);
    plotType_->setCurrentIndex(static_cast<int>(view_.plotType()));
    const auto& titles = view_.scaleTitles();
    // Once six items exist, later passes only change their texts. The view must supply at least
    // six titles, since the loop below indexes 0 to 5.
    if (scale_->count() != 6) {
        scale_->clear();
        for (const auto& t : titles) scale_->addItem(QString::fromStdString(t));
    }
    for (int i = 0; i < 6; ++i)
        scale_->setItemText(i, QString::fromStdString(titles[static_cast<std::size_t>(i)]));
    scale_->setCurrentIndex(static_cast<int>(view_.scaleIndex()));
}

void ScalarTab::scrollToView() {
    // The scroll area moves the chart on the bar's valueChanged, so that signal must
    // pass; only our own handler leaves the fraction as it is.
    QScrollBar* bar = scroll_->verticalScrollBar();
    const bool wasScrolling = std::exchange(scrollingToView_, true);
    // Inverse of the valueChanged mapping: fraction 0.75 with a maximum of 300 gives 75. Rounding
    // to whole steps would shift the fraction slightly if it flowed back.
    bar->setValue(static_cast<int>(std::lround((1.0f - view_.scrollOffset()) * static_cast<float>(bar->maximum()))));
    scrollingToView_ = wasScrolling;
}

bool ScalarTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        const QSize visible = scroll_->viewport()->size();
        const auto tall = static_cast<float>(visible.height()) * ScalarView::kContentToVisible;
        {
            // The new range may clamp the bar's value: the fraction stays the view's.
            const bool wasScrolling = std::exchange(scrollingToView_, true);
            chart_->resize(visible.width(), static_cast<int>(tall));
            scrollingToView_ = wasScrolling;
        }
        // Runs after the resize, because the bar's position depends on the maximum that goes with
        // the new chart height.
        scrollToView();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kalvor
