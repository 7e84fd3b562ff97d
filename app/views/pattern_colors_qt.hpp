#pragma once
// Connects the plot colours to the settings store: "PatternColor<n>" holds colour text
// ("r g b a", as the preferences write it); anything else counts as absent, so the
// colour is blue. The store is read at every call.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "views/pattern_colors.hpp"

namespace platform {
class SettingsStore;
}

namespace kalvor {

std::optional<platform::Color> patternColorFromSetting(const QVariant& value);
// Makes PatternColors read "PatternColor<n>" through `lookup` (none: always blue).
void installPatternColorLookup(std::function<QVariant(const QString& key)> lookup);
// The same over the application's settings store, which must outlive the colours' use.
void installPatternColorSettings(const platform::SettingsStore& store);

}  // namespace kalvor
