// Registered defaults and pattern colours (see preferences.hpp).
#include "platform/gui/preferences.hpp"

#include <QStringList>
#include <cmath>

#include "platform/gui/settings_store.hpp"

namespace platform {

namespace {

// Builds the table of default settings and converts pattern colours between numbers, text and
// stored values. Registration hands the whole table to the store, with each default colour already
// in its text form. Reading a colour asks the store for that text and decodes it, falling back to
// blue, while writing encodes the colour under the same numbered key. Stored and default colours
// therefore pass through one decoder.
constexpr unsigned kRedZeroMask = 0xCBD3;
constexpr unsigned kGreenZeroMask = 0xB91E;
constexpr unsigned kBlueZeroMask = 0x6CB5;
constexpr Color kBlue{0, 0, 1, 1};

}  // namespace

QString patternColorKey(int n) { return QStringLiteral("PatternColor%1").arg(n); }

// Bit n - 1 of each mask turns that component off, so n must be at least 1. For n = 1 the lowest
// bit is set in the red and blue masks but not in the green one, giving 0, 0.53, 0; n = 2 gives 0,
// 0, 1.
Color defaultPatternColor(int n) {
    const unsigned bit = 1u << static_cast<unsigned>(n - 1);
    return Color{(kRedZeroMask & bit) ? 0.0f : 0.75f, (kGreenZeroMask & bit) ? 0.0f : 0.53f,
                 (kBlueZeroMask & bit) ? 0.0f : 1.0f, 1.0f};
}

QString colorToText(const Color& c) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(static_cast<double>(c.r))
        .arg(static_cast<double>(c.g))
        .arg(static_cast<double>(c.b))
        .arg(static_cast<double>(c.a));
}

// Three numbers mean an opaque colour, as alpha starts at 1. The caller's colour is assigned only
// after every part has passed, so a failure leaves it untouched.
bool colorFromText(const QString& text, Color& color) {
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4) return false;
    float values[4] = {0, 0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const double v = parts[i].toDouble(&ok);  // C locale
        // NaN would pass both range comparisons, so it needs the finite check.
        if (!ok || !std::isfinite(v) || v < 0 || v > 1) return false;
        values[i] = static_cast<float>(v);
    }
    color = Color{values[0], values[1], values[2], values[3]};
    return true;
}

QVariantMap defaultSettings() {
    using namespace settings_keys;
    QVariantMap d;
    d.insert(kRadiationPatternScaleIndex, 1);
    d.insert(kRadiationPatternPolarizationIndex, 2);
    d.insert(kSmithChartReferenceZo, 50.0);
    d.insert(kSmithChartSWRCircle, 2.0);
    d.insert(kGeometryDrawRadials, false);
    d.insert(kGeometryDrawDistributedLoads, false);
    d.insert(kPrintingDrawBorders, false);
    d.insert(kPrintingDrawBackground, false);
    d.insert(kPrintingDrawFooter, false);
    d.insert(kScalarInterpolate, false);
    d.insert(kSmithChartInterpolate, false);
    d.insert(kSmithChartSmartInterpolate, false);
    d.insert(kQIREngineIndex, 0);
    d.insert(kUseQIR42GN2, true);
    // This key ends in the digit zero and the one above in the letter o; they are separate
    // settings.
    d.insert(kSmithChartReferenceZ0, 50.0);
    for (int n = 1; n <= kPatternColorCount; ++n)
        d.insert(patternColorKey(n), colorToText(defaultPatternColor(n)));
    return d;
}

void Preferences::RegisterDefaults(SettingsStore& store) { store.registerDefaults(defaultSettings()); }

Color Preferences::patternColor(const SettingsStore& store, int n) {
    const QVariant v = store.value(patternColorKey(n));
    Color color;
    // A value of any type other than text is not converted; it reads as blue.
    if (v.typeId() == QMetaType::QString && colorFromText(v.toString(), color)) return color;
    return kBlue;
}

void Preferences::setPatternColor(SettingsStore& store, int n, const Color& color) {
    store.setValue(patternColorKey(n), colorToText(color));
}

}  // namespace platform
