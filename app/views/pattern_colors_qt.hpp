#pragma once
// Connects the plot colours to a Qt settings lookup: a stored QColor (or a colour name
// such as "#3366cc") is the colour; anything else counts as absent, so the colour is blue.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "views/pattern_colors.hpp"

namespace kalvor {

std::optional<platform::Color> patternColorFromSetting(const QVariant& value);
// Makes PatternColors read "PatternColor<n>" through `lookup` at every call.
void installPatternColorLookup(std::function<QVariant(const QString& key)> lookup);

}  // namespace kalvor
