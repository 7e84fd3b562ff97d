// Smith chart tab wiring (see smith_chart_widget.hpp).
#include "views/smith_chart_widget.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "views/feedpoint_menu_widget.hpp"

namespace kalvor {

// The chart view and the strip view know each other: aux_ was built with a pointer to view_, and
// setAuxView gives view_ the way back. Both are members, so the pointers stay valid as long as the
// tab does.
SmithChartTab::SmithChartTab(std::function<void()> beep, QWidget* parent) : QWidget(parent) {
    view_.setAuxView(&aux_);
    view_.setBeep(std::move(beep));
    feedpoint_ = new QComboBox(this);
    interpolate_ = new QCheckBox(QStringLiteral("Interpolate"), this);
    showAll_ = new QCheckBox(QStringLiteral("Show all feedpoints"), this);
    smart_ = new QCheckBox(QStringLiteral("Smart interpolation"), this);
    // Both callbacks use strip_, which is assigned only in a later statement, so they must not run
    // before the constructor has got that far.
    chart_ = new SceneWidget(
        [this](platform::PDFConsumer& g, const ViewRect& r) {
            view_.draw(g, r, true);
            strip_->update();  // the chart hands its selection to the strip
        },
        [this](float x, float y) {
            const bool picked = view_.mouseDown(x, y) == PickResult::Selected;
            if (picked) strip_->update();
            return picked;
        },
        this);
    // The strip takes no mouse handler. It reads choices_ at each paint, so new print choices show
    // at its next repaint.
    strip_ = new SceneWidget(
        [this](platform::PDFConsumer& g, const ViewRect& r) { aux_.draw(g, r, true, choices_); }, {}, this);
    chart_->setMinimumSize(300, 300);
    strip_->setFixedHeight(52);

    auto* controls = new QHBoxLayout;
    controls->addWidget(feedpoint_);
    controls->addWidget(interpolate_);
    controls->addWidget(showAll_);
    controls->addWidget(smart_);
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(chart_, 1);
    layout->addWidget(strip_);

    // Qt sends this signal for changes made by the program as well as by the user, and with index
    // -1 when the box is emptied; the index is stored as it comes.
    connect(feedpoint_, &QComboBox::currentIndexChanged, this, [this](int index) {
        view_.feedpointMenu().selected = index;
        recompute();
    });
    for (QCheckBox* box : {interpolate_, showAll_, smart_})
        connect(box, &QCheckBox::toggled, this, [this] { recompute(); });
}

// The order matters: the view takes the new context first, then its feedpoint menu is set up, and
// only then is that menu carried over to the combo box.
void SmithChartTab::updateWithContext(std::shared_ptr<OutputContext> context, const OutputContext* reference,
                                      float z0) {
    view_.updateWithContext(std::move(context), reference, z0);
    view_.setupFeedpointMenu();
    syncFeedpointMenu(*feedpoint_, view_.feedpointMenu());
    chart_->update();
    strip_->update();
}

// Pushes all three checkbox states whichever control changed, so the view cannot keep a mix of old
// and new settings.
void SmithChartTab::recompute() {
    view_.setInterpolate(interpolate_->isChecked());
    view_.setShowAll(showAll_->isChecked());
    view_.setSmartInterpolation(smart_->isChecked());
    chart_->update();
    strip_->update();
}

}  // namespace kalvor
