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

// Gives each test a directory of its own with a ten-byte file and a FIFO, and removes it with its
// contents afterwards.
class RegularFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "kalvor_regular_XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs a writable,
        // null-terminated copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        dir_ = buffer.data();
        std::ofstream(dir_ + "/ten.txt", std::ios::binary) << "0123456789";
        // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would hang
        // the test.
        ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir_;
};

TEST_F(RegularFile, ReadsOnlyRegularFilesUpToTheCap) {
    using Reason = platform::FileRefusal::Reason;
    struct Case {
        const char* what;
        std::string path;
        // The cap is inclusive: the ten bytes are read with cap 10 and refused with cap 9.
        std::size_t cap;
        const char* why;  // empty: read
        platform::FileRefusal::Reason reason;
        const char* kind;
    } cases[] = {
        {"regular file", dir_ + "/ten.txt", 10, "", Reason::none, ""},
        {"over the cap", dir_ + "/ten.txt", 9, "larger than 9 bytes", Reason::tooLarge, ""},
        {"directory", dir_, 100, "Is a directory", Reason::notRegular, "a directory"},
        {"endless device", "/dev/zero", 100, "not a regular file", Reason::notRegular, "a character device"},
        {"pipe without writer", dir_ + "/fifo", 100, "not a regular file", Reason::notRegular,
         "a named pipe (FIFO)"},
        {"missing", dir_ + "/missing.txt", 100, "No such file or directory", Reason::cannotOpen, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // No case expects these starting values, so a call that leaves the refusal untouched is
        // noticed, on success too, where Reason::none and an empty kind are due.
        platform::FileRefusal refusal{Reason::readFailed, "stale"};
        const auto text = platform::readRegularFile(c.path, c.cap, why, &refusal);
        EXPECT_EQ(text.has_value(), std::string(c.why).empty());
        if (text) {
            EXPECT_EQ(*text, "0123456789");
        }
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(refusal.reason, c.reason);
        EXPECT_EQ(refusal.kind, c.kind);
        std::string checked;
        platform::FileRefusal checkedRefusal;
        // The check that returns no text has to agree with the read on verdict, message and reason
        // for the same path and cap.
        EXPECT_EQ(platform::isReadableRegularFile(c.path, c.cap, checked, &checkedRefusal), text.has_value());
        EXPECT_EQ(checked, c.why);
        EXPECT_EQ(checkedRefusal.reason, c.reason);
    }
}

}  // namespace
