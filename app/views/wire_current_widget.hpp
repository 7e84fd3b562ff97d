#pragma once
// The floating wire current panel: a small tool window with the type menu above the
// plot. It is the WireCurrent's window: shown in front without taking the keyboard,
// hidden on request, and closing it by hand makes the panel inactive.

#include <QComboBox>
#include <QVBoxLayout>
#include <QWidget>

#include "views/wire_current.hpp"

namespace kalvor {

class WireCurrentPlot : public QWidget {
public:
    WireCurrentPlot(const WireCurrent& model, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const WireCurrent& model_;
};

class WireCurrentPanel : public QWidget, public WireCurrentWindow {
public:
    explicit WireCurrentPanel(WireCurrent& model, QWidget* parent = nullptr);
    ~WireCurrentPanel() override;

    void orderFrontWithoutKey() override;
    void hide() override { QWidget::hide(); }
    void redisplay() override { plot_.update(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WireCurrent& model_;
    // Children by value: Qt unparents a child that is destroyed before its parent.
    QVBoxLayout layout_{this};
    QComboBox typeMenu_{this};
    WireCurrentPlot plot_;
};

}  // namespace kalvor
