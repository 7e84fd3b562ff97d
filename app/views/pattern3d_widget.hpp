#pragma once
// The 3-D tab: the surface, the viewing-azimuth field with its stepper, the contrast
// slider, the shading choice and the polarization menu. Dragging across the surface
// turns it (the field follows).

#include <QButtonGroup>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include "views/pattern3d_view.hpp"
#include "views/scene_widget.hpp"

namespace kalvor {

class Pattern3dTab : public QWidget {
  public:
    // Degrees of azimuth per point of horizontal drag.
    static constexpr float kDegreesPerDragPoint = 0.5f;
    // The contrast slider counts tenths: 0.2 ... 4.0, 1.5 at start.
    static constexpr int kContrastSteps = 10;

    explicit Pattern3dTab(QWidget* parent = nullptr);

    Pattern3dView& view() { return view_; }
    SceneWidget& surface() { return *surface_; }
    QSpinBox& azimuthField() { return *azimuth_; }
    QSlider& contrastSlider() { return *contrast_; }
    QButtonGroup& shading() { return *shading_; }
    void changed() { surface_->update(); }
    // The polarization of the settings, shown in the menu too.
    void setGainPolarization(std::int64_t polarization);

  private:
    void az3dControlsChanged();
    void contrast3dChanged();

    Pattern3dView view_;
    SceneWidget* surface_;
    QSpinBox* azimuth_;
    QSlider* contrast_;
    QButtonGroup* shading_;
    QComboBox* polarization_;
    float dragRemainder_ = 0;  // drag not yet turned into whole degrees
};

}  // namespace kalvor
