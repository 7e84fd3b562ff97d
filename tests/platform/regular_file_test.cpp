// Capped reading of regular files: what a driver reads, and why it refuses the rest
// (directories, devices that never end, pipes that would block, files over the cap).
#include "platform/regular_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

class RegularFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "kalvor_regular_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        std::ofstream(dir_ + "/ten.txt", std::ios::binary) << "0123456789";
        ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir_;
};

TEST_F(RegularFile, ReadsOnlyRegularFilesUpToTheCap) {
    struct Case {
        const char* what;
        std::string path;
        std::size_t cap;
        const char* why;  // empty: read
    } cases[] = {
        {"regular file", dir_ + "/ten.txt", 10, ""},
        {"over the cap", dir_ + "/ten.txt", 9, "larger than 9 bytes"},
        {"directory", dir_, 100, "Is a directory"},
        {"endless device", "/dev/zero", 100, "not a regular file"},
        {"pipe without writer", dir_ + "/fifo", 100, "not a regular file"},
        {"missing", dir_ + "/missing.txt", 100, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const auto text = platform::readRegularFile(c.path, c.cap, why);
        EXPECT_EQ(text.has_value(), std::string(c.why).empty());
        if (text) {
            EXPECT_EQ(*text, "0123456789");
        }
        EXPECT_EQ(why, c.why);
        std::string checked;
        EXPECT_EQ(platform::isReadableRegularFile(c.path, c.cap, checked), text.has_value());
        EXPECT_EQ(checked, c.why);
    }
}

}  // namespace
