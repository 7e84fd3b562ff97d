// Test main of the shell: headless platform, one QApplication, settings never touch the
// user's own files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>

#include "platform/gui/bootstrap.hpp"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char config[] = "/tmp/kalvor-shell-tests-XXXXXX";
    if (::mkdtemp(config) != nullptr) ::setenv("XDG_CONFIG_HOME", config, 1);
    ::testing::InitGoogleTest(&argc, argv);
    const std::unique_ptr<QApplication> app = platform::makeApplication(argc, argv);
    const int status = RUN_ALL_TESTS();
    std::filesystem::remove_all(config);
    return status;
}
