#pragma once
// An azimuth or elevation pattern tab: the polar plot and its caption strip.

#include <QWidget>

#include "views/pattern_view.hpp"
#include "views/scene_widget.hpp"

namespace kalvor {

class PatternTab : public QWidget {
  public:
    PatternTab(bool isElevation, QWidget* parent = nullptr);

    PatternView& view() { return view_; }
    AuxPatternView& auxView() { return aux_; }
    SceneWidget& plot() { return *plot_; }
    // Redisplays after the patterns, scale, polarization or colours changed.
    void changed();

  private:
    PatternView view_;
    AuxPatternView aux_;
    SceneWidget *plot_, *strip_;
};

}  // namespace kalvor
