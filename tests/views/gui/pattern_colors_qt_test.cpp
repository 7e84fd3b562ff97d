// Plot colours read through a Qt settings lookup at every call.
#include "views/pattern_colors_qt.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QMap>

namespace {

TEST(PatternColorsQt, StoredColoursAndFallbacks) {
    QMap<QString, QVariant> store{{"PatternColor1", QColor(255, 0, 0)},
                                  {"PatternColor2", QStringLiteral("#00ff00")},
                                  {"PatternColor3", QStringLiteral("not a colour")},
                                  {"PatternColor4", 42}};
    kalvor::installPatternColorLookup([&](const QString& key) { return store.value(key); });
    const auto& colors = kalvor::PatternColors::sharedInstance();
    const platform::Color blue{0, 0, 1, 1};
    EXPECT_EQ(colors.color(0), (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(colors.color(16), (platform::Color{1, 0, 0, 1}));  // number 1 again
    EXPECT_EQ(colors.color(1), (platform::Color{0, 1, 0, 1}));
    EXPECT_EQ(colors.color(2), blue);          // undecodable
    EXPECT_EQ(colors.color(3), blue);          // not a colour value
    EXPECT_EQ(colors.color(4), blue);          // absent
    store["PatternColor5"] = QColor(0, 0, 0);  // read at the next call
    EXPECT_EQ(colors.color(4), (platform::Color{0, 0, 0, 1}));
    kalvor::installPatternColorLookup(nullptr);
    EXPECT_EQ(colors.color(0), blue);
}

}  // namespace
