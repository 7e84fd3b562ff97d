#pragma once
// The settings window: every setting the views, the printing and the engine choice read,
// in labelled groups. Each control writes its key the moment it changes; open windows
// follow through the store's change signal, and the window itself follows the store, so
// reopening it (or a change made elsewhere) shows the stored values.
//
// Engine: the two radio buttons store the chosen row (0 qir2c, 1 qir42) under
// "QIREngineIndex" before the engine choice is read again. Pattern colours: one button
// per colour, showing it; a click opens the colour dialog.

#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gui/preferences.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace platform {
class SettingsStore;
}

namespace kalvor {

class SettingsWindow : public QWidget {
  public:
    // `pickColor` asks the user for a colour (none: cancelled); the application gives
    // the colour dialog, tests a script.
    using ColorPicker = std::function<std::optional<QColor>(const QColor& initial, const QString& title)>;

    SettingsWindow(platform::SettingsStore& store, std::function<void()> engineChanged,
                   ColorPicker pickColor = {});

    // The controls show the stored values.
    void reload();

    QButtonGroup* engines() const { return engines_; }
    QComboBox* patternScale() const { return scale_; }
    QComboBox* polarization() const { return polarization_; }
    QDoubleSpinBox* referenceZ0() const { return z0_; }
    QDoubleSpinBox* swrCircle() const { return swrCircle_; }
    QCheckBox* drawRadials() const { return radials_; }
    QCheckBox* drawDistributedLoads() const { return loads_; }
    QCheckBox* printBorders() const { return borders_; }
    QCheckBox* printBackgrounds() const { return backgrounds_; }
    QCheckBox* printFooter() const { return footer_; }
    // Button of pattern colour n (1 ... 16).
    QPushButton* colorButton(int n) const { return colors_[static_cast<std::size_t>(n - 1)]; }

  private:
    QWidget* buildEngine();
    QWidget* buildPatterns();
    QWidget* buildSmithChart();
    QWidget* buildGeometry();
    QWidget* buildPrinting();
    QWidget* buildColors();
    QCheckBox* flag(const QString& label, const char* key, QWidget* parent);
    void showColor(int n);
    void chooseColor(int n);

    platform::SettingsStore& store_;
    std::function<void()> engineChanged_;
    ColorPicker pickColor_;
    bool loading_ = false;
    QButtonGroup* engines_ = nullptr;
    QComboBox* scale_ = nullptr;
    QComboBox* polarization_ = nullptr;
    QDoubleSpinBox* z0_ = nullptr;
    QDoubleSpinBox* swrCircle_ = nullptr;
    QCheckBox* radials_ = nullptr;
    QCheckBox* loads_ = nullptr;
    QCheckBox* borders_ = nullptr;
    QCheckBox* backgrounds_ = nullptr;
    QCheckBox* footer_ = nullptr;
    std::vector<std::pair<QCheckBox*, const char*>> flags_;
    std::array<QPushButton*, platform::kPatternColorCount> colors_{};
};

}  // namespace kalvor
