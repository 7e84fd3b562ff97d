// Plot colours read from settings values at every call.
#include "views/pattern_colors_qt.hpp"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Keys count from 1 while the index counts from 0, so color(0) reads "PatternColor1". Three
// numbers are enough: "0 1 0" comes back with alpha 1.
TEST(PatternColorsQt, StoredColoursAndFallbacks) {
    QMap<QString, QVariant> store{{"PatternColor1", QStringLiteral("1 0 0 1")},
                                  {"PatternColor2", QStringLiteral("0 1 0")},
                                  {"PatternColor3", QStringLiteral("not a colour")},
                                  {"PatternColor4", 42}};
    // The lambda holds the local map by reference, which is why the entry added further down is
    // seen without installing the lookup again.
    kalvor::installPatternColorLookup([&](const QString& key) { return store.value(key); });
    const auto& colors = kalvor::PatternColors::sharedInstance();
    const platform::Color blue{0, 0, 1, 1};
    EXPECT_EQ(colors.color(0), (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(colors.color(16), (platform::Color{1, 0, 0, 1}));  // number 1 again
    EXPECT_EQ(colors.color(1), (platform::Color{0, 1, 0, 1}));
    EXPECT_EQ(colors.color(2), blue);                    // undecodable
    EXPECT_EQ(colors.color(3), blue);                    // not colour text
    EXPECT_EQ(colors.color(4), blue);                    // absent
    store["PatternColor5"] = QStringLiteral("0 0 0 1");  // read at the next call
    EXPECT_EQ(colors.color(4), (platform::Color{0, 0, 0, 1}));
    // Removing the lookup brings back blue even for the stored first colour, and keeps the shared
    // instance from reaching into the map after this test ends.
    kalvor::installPatternColorLookup(nullptr);
    EXPECT_EQ(colors.color(0), blue);
}

}  // namespace
