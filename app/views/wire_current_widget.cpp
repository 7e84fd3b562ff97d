/*
 * Shows a WireCurrent model in a floating Qt window. The panel passes menu choices to the model,
 * which calls back through the window interface to show, hide or repaint it, and painting runs the
 * model's draw at the plot's current size.
 */
#include "views/wire_current_widget.hpp"

#include <QCloseEvent>

#include "platform/gui/page_targets.hpp"

namespace kalvor {

WireCurrentPlot::WireCurrentPlot(const WireCurrent& model, QWidget* parent) : QWidget(parent), model_(model) {
    setMinimumSize(240, 120);
}

void WireCurrentPlot::paintEvent(QPaintEvent*) {
    platform::paintScene(*this, [&](platform::PDFConsumer& g) {
        model_.draw(g, static_cast<float>(width()), static_cast<float>(height()));
    });
}

WireCurrentPanel::WireCurrentPanel(WireCurrent& model, QWidget* parent)
    : QWidget(parent, Qt::Tool), model_(model), plot_(model, this) {
    setWindowTitle("Wire Current");
    setAttribute(Qt::WA_ShowWithoutActivating);
    typeMenu_.addItem("Magnitude and Phase");
    typeMenu_.addItem("Real and Imaginary");
    layout_.addWidget(&typeMenu_);
    layout_.addWidget(&plot_, 1);
    // Connected after the items are added, because adding the first one already changes the index.
    connect(&typeMenu_, &QComboBox::currentIndexChanged, this, [this](int item) { model_.setPlotType(item); });
    model_.setWindow(this);
    resize(320, 200);
}

// The model keeps a plain pointer to this panel, so it must outlive the panel and be detached
// here.
WireCurrentPanel::~WireCurrentPanel() { model_.setWindow(nullptr); }

void WireCurrentPanel::orderFrontWithoutKey() {
    show();
    raise();
}

void WireCurrentPanel::closeEvent(QCloseEvent* event) {
    model_.windowWillClose();
    event->accept();
}

}  // namespace kalvor
