// Test main of the Qt half: headless platform, one QApplication for every test, and the
// C numeric locale reset after Qt set the user's, as the application's own start does.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/gui/bootstrap.hpp"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Start as a user with a comma-decimal locale would (where one is installed): the
    // bootstrap must still leave numbers in the C locale.
    if (std::getenv("LC_ALL") == nullptr) ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QApplication> app = platform::makeApplication(argc, argv);
    return RUN_ALL_TESTS();
}
