// 3-D tab wiring (see pattern3d_widget.hpp).
#include "views/pattern3d_widget.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "views/output.hpp"

namespace kalvor {

// Builds the controls and connects them to the view, which holds the state that is drawn. A change
// by the user goes from a control's signal into the view and then to a repaint through changed().
// Dragging takes the same path by setting the azimuth field, so field and surface agree. When code
// rather than the user corrects a control, its signals are blocked so that the handlers don't run
// again.
Pattern3dTab::Pattern3dTab(QWidget* parent) : QWidget(parent) {
    surface_ = new SceneWidget(
        [this](platform::PDFConsumer& g, const ViewRect& r) { view_.draw(g, r, true, {}); }, {}, this);
    surface_->setMinimumSize(300, 300);
    surface_->setCursor(Qt::OpenHandCursor);
    azimuth_ = new QSpinBox(this);
    azimuth_->setRange(-359, 719);  // wrapped once into 0 ... 359 after every change
    azimuth_->setPrefix(QStringLiteral("Az "));
    azimuth_->setSuffix(QStringLiteral("\u00B0"));
    contrast_ = new QSlider(Qt::Horizontal, this);
    contrast_->setRange(2, 40);
    contrast_->setValue(15);
    contrast_->setToolTip(QStringLiteral("Contrast"));
    shading_ = new QButtonGroup(this);
    auto* shaded = new QRadioButton(QStringLiteral("Shaded"), this);
    auto* gain = new QRadioButton(QStringLiteral("Gain"), this);
    shading_->addButton(shaded, 0);
    shading_->addButton(gain, 1);
    shaded->setChecked(true);
    polarization_ = new QComboBox(this);
    // The item index is passed to the view as the polarization, so the order of these entries
    // matters.
    polarization_->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal"), QStringLiteral("Total"),
                             QStringLiteral("Left Hand Circular"), QStringLiteral("Right Hand Circular")});
    polarization_->setCurrentIndex(2);

    auto* controls = new QHBoxLayout;
    controls->addWidget(azimuth_);
    controls->addWidget(new QLabel(QStringLiteral("Contrast"), this));
    controls->addWidget(contrast_, 1);
    controls->addWidget(shaded);
    controls->addWidget(gain);
    controls->addWidget(polarization_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(surface_, 1);
    layout->addLayout(controls);

    // Nothing is connected yet, so the starting angle and contrast are handed to the view
    // directly.
    view_.setAngle(static_cast<float>(azimuth_->value()));
    contrast3dChanged();
    connect(azimuth_, &QSpinBox::valueChanged, this, [this] { az3dControlsChanged(); });
    connect(contrast_, &QSlider::valueChanged, this, [this] { contrast3dChanged(); });
    connect(shading_, &QButtonGroup::idClicked, this, [this](int type) {
        view_.setPlotType(type);
        changed();
    });
    connect(polarization_, &QComboBox::currentIndexChanged, this, [this](int p) {
        view_.setGainPolarization(p);
        changed();
    });
    surface_->setDrag([this](float dx, float) {
        // At half a degree per point, a one-point move truncates to 0 and would be lost; the
        // remainder carries it over. A move of 3 points turns the view by 1 degree and keeps 0.5.
        dragRemainder_ += dx * kDegreesPerDragPoint;
        const float whole = std::trunc(dragRemainder_);
        if (whole == 0) return;
        dragRemainder_ -= whole;
        // The remainder of a negative number is negative in C++, hence the added 360: from 0, a
        // step of -1 gives 359.
        azimuth_->setValue(((azimuth_->value() + static_cast<int>(whole)) % 360 + 360) % 360);
    });
}

void Pattern3dTab::az3dControlsChanged() {
    const int wrapped = static_cast<int>(Output::wrapAzimuth(azimuth_->value()));
    {
        // Without the blocker, writing the wrapped value back would call this handler again from
        // within itself.
        const QSignalBlocker block(*azimuth_);
        azimuth_->setValue(wrapped);
    }
    view_.setAngle(static_cast<float>(wrapped));
    changed();
}

void Pattern3dTab::contrast3dChanged() {
    view_.setContrast(static_cast<float>(contrast_->value()) / static_cast<float>(kContrastSteps));
    changed();
}

void Pattern3dTab::setGainPolarization(std::int64_t polarization) {
    // The menu is set from the value the view kept, not from the argument: 5 is stored as 2 and
    // shows "Total". The menu's handler is blocked, so the repaint is requested here.
    view_.setGainPolarization(polarization);
    const QSignalBlocker block(*polarization_);
    polarization_->setCurrentIndex(static_cast<int>(view_.gainPolarization()));
    changed();
}

}  // namespace kalvor
