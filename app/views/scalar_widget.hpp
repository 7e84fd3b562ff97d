#pragma once
// The scalar tab: plot type, scale and feedpoint menus, the interpolation checkbox, the
// caption strip and the chart in a scroll area taller than what it shows.

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QWidget>
#include <functional>

#include "views/scalar_view.hpp"
#include "views/scene_widget.hpp"

namespace kalvor {

class ScalarTab : public QWidget {
  public:
    explicit ScalarTab(std::function<void()> beep, QWidget* parent = nullptr);

    void updateWithContext(std::shared_ptr<OutputContext> context, const OutputContext* reference, float z0);
    ScalarView& view() { return view_; }
    SceneWidget& chart() { return *chart_; }
    QComboBox& plotTypeMenu() { return *plotType_; }
    // Height / width of the chart's scroll view, for the printed page.
    float aspect() const;

  protected:
    // The chart follows the size of the scroll area's viewport.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void recompute();
    void syncMenus();
    void scrollToView();

    ScalarView view_;
    AuxScalarView aux_;
    QComboBox *plotType_, *scale_, *feedpoint_;
    QCheckBox* interpolate_;
    QScrollArea* scroll_;
    SceneWidget *chart_, *strip_;
    bool scrollingToView_ = false;  // the bar follows the view's fraction, not the reverse
};

}  // namespace kalvor
