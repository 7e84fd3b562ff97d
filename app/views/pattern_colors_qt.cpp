// Plot colours from the settings store (see pattern_colors_qt.hpp).
#include "views/pattern_colors_qt.hpp"

#include "platform/gui/preferences.hpp"
#include "platform/gui/settings_store.hpp"

namespace kalvor {

// Turns a stored setting into a plot colour, and plugs that conversion into the shared
// PatternColors as its reader, so that a colour is looked up by key through the given function or
// store.
std::optional<platform::Color> patternColorFromSetting(const QVariant& value) {
    platform::Color color;
    if (value.typeId() == QMetaType::QString && platform::colorFromText(value.toString(), color))
        return color;
    return std::nullopt;
}

void installPatternColorLookup(std::function<QVariant(const QString& key)> lookup) {
    // An empty function is passed on as a null reader, because calling it from the wrapper below
    // would throw.
    if (!lookup) {
        PatternColors::sharedInstance().setSettingReader(nullptr);
        return;
    }
    PatternColors::sharedInstance().setSettingReader([lookup = std::move(lookup)](const std::string& key) {
        return patternColorFromSetting(lookup(QString::fromStdString(key)));
    });
}

void installPatternColorSettings(const platform::SettingsStore& store) {
    installPatternColorLookup([&store](const QString& key) { return store.value(key); });
}

}  // namespace kalvor
