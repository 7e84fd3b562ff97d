#pragma once
// The Smith chart tab's widgets: feedpoint menu, interpolation, show-all and
// smart-interpolation checkboxes, the chart and its caption strip.

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>
#include <functional>

#include "views/scene_widget.hpp"
#include "views/smith_chart.hpp"

namespace kalvor {

class SmithChartTab : public QWidget {
  public:
    explicit SmithChartTab(std::function<void()> beep, QWidget* parent = nullptr);

    void updateWithContext(std::shared_ptr<OutputContext> context, const OutputContext* reference, float z0);
    SmithChartView& view() { return view_; }
    SmithChartAuxView& auxView() { return aux_; }
    SceneWidget& chart() { return *chart_; }
    void setPrintChoices(const PageChoices& choices) { choices_ = choices; }

  private:
    void recompute();

    SmithChartView view_;
    SmithChartAuxView aux_{&view_};
    PageChoices choices_;
    QComboBox* feedpoint_;
    QCheckBox *interpolate_, *showAll_, *smart_;
    SceneWidget *chart_, *strip_;
};

}  // namespace kalvor
