// 3-D tab wiring (see pattern3d_widget.hpp).
#include "views/pattern3d_widget.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kalvor {

Pattern3dTab::Pattern3dTab(QWidget* parent) : QWidget(parent) {
    view_.setContrast(view_.contrast());
    surface_ = new SceneWidget(
        [this](platform::PDFConsumer& g, const ViewRect& r) { view_.draw(g, r, true, {}); }, {}, this);
    surface_->setMinimumSize(300, 300);
    angle_ = new QSlider(Qt::Horizontal, this);
    angle_->setRange(-180, 180);
    plotType_ = new QComboBox(this);
    plotType_->addItems({QStringLiteral("Shaded"), QStringLiteral("Gain")});
    polarization_ = new QComboBox(this);
    polarization_->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal"),
                             QStringLiteral("Total"), QStringLiteral("Left Hand Circular"),
                             QStringLiteral("Right Hand Circular")});
    polarization_->setCurrentIndex(2);

    auto* controls = new QHBoxLayout;
    controls->addWidget(angle_, 1);
    controls->addWidget(plotType_);
    controls->addWidget(polarization_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(surface_, 1);
    layout->addLayout(controls);

    connect(angle_, &QSlider::valueChanged, this, [this](int degrees) {
        view_.setAngle(static_cast<float>(degrees));
        changed();
    });
    connect(plotType_, &QComboBox::currentIndexChanged, this, [this](int type) {
        view_.setPlotType(type);
        changed();
    });
    connect(polarization_, &QComboBox::currentIndexChanged, this, [this](int p) {
        view_.setGainPolarization(p);
        changed();
    });
}

}  // namespace kalvor
