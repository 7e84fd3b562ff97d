// Test main of the view renderers: headless platform and one QApplication for all tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/gui/bootstrap.hpp"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QApplication> app = platform::makeApplication(argc, argv);
    return RUN_ALL_TESTS();
}
