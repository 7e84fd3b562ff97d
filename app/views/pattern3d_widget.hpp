#pragma once
// The 3-D tab: the surface, the viewing-azimuth slider and the plot-type and
// polarization menus.

#include <QComboBox>
#include <QSlider>
#include <QWidget>

#include "views/pattern3d_view.hpp"
#include "views/scene_widget.hpp"

namespace kalvor {

class Pattern3dTab : public QWidget {
  public:
    explicit Pattern3dTab(QWidget* parent = nullptr);

    Pattern3dView& view() { return view_; }
    SceneWidget& surface() { return *surface_; }
    void changed() { surface_->update(); }

  private:
    Pattern3dView view_;
    SceneWidget* surface_;
    QSlider* angle_;
    QComboBox *plotType_, *polarization_;
};

}  // namespace kalvor
