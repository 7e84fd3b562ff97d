// Plot colours from Qt settings values (see pattern_colors_qt.hpp).
#include "views/pattern_colors_qt.hpp"

#include <QColor>

namespace kalvor {

std::optional<platform::Color> patternColorFromSetting(const QVariant& value) {
    QColor color;
    if (value.metaType().id() == QMetaType::QColor)
        color = value.value<QColor>();
    else if (value.metaType().id() == QMetaType::QString)
        color = QColor::fromString(value.toString());
    if (!color.isValid()) return std::nullopt;
    const QColor rgb = color.toRgb();
    return platform::Color{static_cast<float>(rgb.redF()), static_cast<float>(rgb.greenF()),
                           static_cast<float>(rgb.blueF()), static_cast<float>(rgb.alphaF())};
}

void installPatternColorLookup(std::function<QVariant(const QString& key)> lookup) {
    if (!lookup) {
        PatternColors::sharedInstance().setSettingReader(nullptr);
        return;
    }
    PatternColors::sharedInstance().setSettingReader([lookup = std::move(lookup)](const std::string& key) {
        return patternColorFromSetting(lookup(QString::fromStdString(key)));
    });
}

}  // namespace kalvor
