#pragma once
// Every setting of the application with its default, registered once at start (in
// memory: nothing is written), and the pattern colours.
//
// Pattern colours are stored as plain colour text, "r g b a" with numbers from 0 to 1
// in the C locale, never as an archived object read back through a generic decoder: a
// settings file is outside input. A colour that is absent or does not decode reads as
// blue.

#include <QString>
#include <QVariantMap>

#include "platform/pdf_consumer.hpp"

namespace platform {

class SettingsStore;

namespace settings_keys {
inline constexpr const char* kRadiationPatternScaleIndex = "RadiationPatternScaleIndex";
inline constexpr const char* kRadiationPatternPolarizationIndex = "RadiationPatternPolarizationIndex";
inline constexpr const char* kSmithChartReferenceZo = "SmithChartReferenceZo";
inline constexpr const char* kSmithChartSWRCircle = "SmithChartSWRCircle";
inline constexpr const char* kGeometryDrawRadials = "GeometryDrawRadials";
inline constexpr const char* kGeometryDrawDistributedLoads = "GeometryDrawDistributedLoads";
inline constexpr const char* kPrintingDrawBorders = "PrintingDrawBorders";
inline constexpr const char* kPrintingDrawBackground = "PrintingDrawBackground";
inline constexpr const char* kPrintingDrawFooter = "PrintingDrawFooter";
inline constexpr const char* kScalarInterpolate = "ScalarInterpolate";
inline constexpr const char* kSmithChartInterpolate = "SmithChartInterpolate";
inline constexpr const char* kSmithChartSmartInterpolate = "SmithChartSmartInterpolate";
inline constexpr const char* kQIREngineIndex = "QIREngineIndex";
inline constexpr const char* kUseQIR42GN2 = "UseQIR42GN2";
inline constexpr const char* kSmithChartReferenceZ0 = "SmithChartReferenceZ0";
inline constexpr const char* kRecentKQFiles = "RecentKQ Files";
inline constexpr const char* kRecentHollerithDecks = "Recent Hollerith Decks";
}  // namespace settings_keys

inline constexpr int kPatternColorCount = 16;

// "PatternColor%lu" for n = 1 ... 16.
QString patternColorKey(int n);
// The default colour n (1 ... 16) from the three bit masks.
Color defaultPatternColor(int n);
// Colour text "r g b a" (C locale) and back; decoding fails on anything else.
QString colorToText(const Color& color);
bool colorFromText(const QString& text, Color& color);

// The table of every key and its default.
QVariantMap defaultSettings();

class Preferences {
  public:
    // Registers the defaults with the store (writes nothing).
    static void RegisterDefaults(SettingsStore& store);
    // Pattern colour n: the stored or default colour text, blue when absent or undecodable.
    static Color patternColor(const SettingsStore& store, int n);
    static void setPatternColor(SettingsStore& store, int n, const Color& color);
};

}  // namespace platform
