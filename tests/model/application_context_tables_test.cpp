// The application context's colour tables and default directory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "model/application_context.hpp"
#include "model/colour_tables.hpp"

namespace kq {
namespace {

// Checks the shared context's colour tables and default directory against known values.
// expectColor allows rounding in red, green and blue but wants alpha to be exactly 1; it serves
// both the table lookups and the direct colorFromHSB calls.
void expectColor(const platform::Color& c, float r, float g, float b) {
    EXPECT_NEAR(c.r, r, 1e-6);
    EXPECT_NEAR(c.g, g, 1e-6);
    EXPECT_NEAR(c.b, b, 1e-6);
    EXPECT_EQ(c.a, 1);
}

TEST(ColourTables, MagnitudeAndMagnitudeAndPhase) {
    const ApplicationContext& app = ApplicationContext::sharedInstance();
    const auto& magnitude = app.currentMagnitudeColors();
    const auto& phase = app.currentMagnitudeAndPhaseColors();
    ASSERT_EQ(magnitude.size(), 256u);
    // The table holds 256 brightness rows of 64 hues, so an entry sits at 64 * brightness + hue;
    // hue column 16 stands for 16 / 64 = 0.25.
    ASSERT_EQ(phase.size(), 16384u);
    expectColor(magnitude[0], 0, 0, 0.5f);
    expectColor(magnitude[255], 1, 0.8f, 0);
    expectColor(magnitude[204], 0.8f, 0, 0.1f);  // v = 0.8 exactly: no green yet
    // Hue 0.25 at full brightness: yellow-green.
    expectColor(phase[64 * 255 + 16], 0.5f, 1, 0);
    expectColor(phase[64 * 255 + 0], 1, 0, 0);   // hue 0: red
    expectColor(phase[64 * 0 + 40], 0, 0, 0);    // brightness 0: black at any hue
    expectColor(phase[64 * 255 + 32], 0, 1, 1);  // hue 0.5: cyan
}

TEST(ColourTables, HsbSectors) {
    struct Case {
        float hue, r, g, b;
    };
    // These hues sit on the borders between the six sectors, where a wrong choice of sector would
    // show.
    for (const Case c : {Case{0, 1, 0, 0}, Case{1.0f / 6, 1, 1, 0}, Case{2.0f / 6, 0, 1, 0},
                         Case{0.5f, 0, 1, 1}, Case{4.0f / 6, 0, 0, 1}, Case{5.0f / 6, 1, 0, 1}})
        expectColor(colorFromHSB(c.hue, 1, 1), c.r, c.g, c.b);
}

TEST(DefaultDirectory, TildeIsExpandedAndNothingClears) {
    ApplicationContext& app = ApplicationContext::sharedInstance();
    const char* home = std::getenv("HOME");
    // The expected paths are built from HOME, and making a std::string from null is undefined, so
    // the test stops here if it is unset.
    ASSERT_NE(home, nullptr);
    struct Case {
        std::string given, expected;
    };
    // A leading tilde is expanded when it stands alone or before a slash; one later in the path,
    // or one followed by an unknown user name, is left as given.
    for (const Case& c :
         {Case{"~/models", std::string(home) + "/models"}, Case{"~", home}, Case{"/tmp/x", "/tmp/x"},
          Case{"models/~", "models/~"}, Case{"~no-such-user-kalvor/x", "~no-such-user-kalvor/x"}}) {
        app.setDefaultDirectory(c.given);
        ASSERT_TRUE(app.defaultDirectory().has_value());
        EXPECT_EQ(*app.defaultDirectory(), c.expected) << c.given;
    }
    // Clearing also keeps the last case's path from staying in the context that other tests share.
    app.setDefaultDirectory(std::nullopt);
    EXPECT_FALSE(app.defaultDirectory().has_value());
}

}  // namespace
}  // namespace kq
