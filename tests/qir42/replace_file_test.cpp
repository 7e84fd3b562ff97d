// Replacing a record file whole: only a complete, flushed write ever stands under the
// final name, and every failure leaves the earlier file and no temporary behind.
#include "qir42/common/replace_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "qir42/common/run_files.hpp"
#include "solution/scratch_directory.hpp"

namespace qir42 {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int files_in(const std::filesystem::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

bool one_record(sequential_file& f) {
    const int value = 7;
    return f.write_record(&value, sizeof value);
}

TEST(ReplaceFile, ACompleteWriteReplacesTheFileAndStaysOpenForAppending) {
    qir42::testing::ScratchDirectory dir;
    std::ofstream("T.QIR") << "old";
    std::unique_ptr<sequential_file> f = replace_file("T.QIR", one_record);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(one_record(*f));
    ASSERT_TRUE(f->flush());
    EXPECT_EQ(contents("T.QIR").size(), 2 * (4 + sizeof(int) + 4));
    EXPECT_EQ(files_in(dir.path()), 1);
}

TEST(ReplaceFile, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporary) {
    qir42::testing::ScratchDirectory dir;
    std::ofstream("T.QIR") << "old";
    const auto failing = [](sequential_file& f) { return one_record(f) && false; };
    EXPECT_EQ(replace_file("T.QIR", failing), nullptr);
    const auto throwing = [](sequential_file& f) -> bool {
        one_record(f);
        throw std::runtime_error("scratch file unreadable");
    };
    EXPECT_THROW(replace_file("T.QIR", throwing), std::runtime_error);
    EXPECT_EQ(contents("T.QIR"), "old");
    EXPECT_EQ(files_in(dir.path()), 1);
}

// A link planted under the temporary name an earlier version used (guessable from the
// process id) is never followed, and stays as it was; a link standing under the final
// name is replaced as a name, its target untouched.
TEST(ReplaceFile, PlantedLinksAreNeitherFollowedNorRemoved) {
    qir42::testing::ScratchDirectory dir;
    std::ofstream("victim") << "victim";
    std::filesystem::create_symlink("victim", "T.QIR.tmp" + std::to_string(::getpid()));
    std::filesystem::create_symlink("victim", "L.QIR");
    ASSERT_NE(replace_file("T.QIR", one_record), nullptr);
    ASSERT_NE(replace_file("L.QIR", one_record), nullptr);
    EXPECT_EQ(contents("victim"), "victim");
    EXPECT_TRUE(std::filesystem::is_symlink("T.QIR.tmp" + std::to_string(::getpid())));
    EXPECT_FALSE(std::filesystem::is_symlink("L.QIR"));
    EXPECT_EQ(contents("T.QIR").size(), 4 + sizeof(int) + 4);
    EXPECT_EQ(files_in(dir.path()), 4);
}

// The run's deck and listing, a directory, and (for a user other than root) a file the
// user may not write are never replaced: null, and the file as it was.
TEST(ReplaceFile, FilesThatMayNotBeReplacedStayAsTheyWere) {
    qir42::testing::ScratchDirectory dir;
    std::ofstream("listing.txt") << "listing";
    std::ofstream("readonly") << "read only";
    std::filesystem::create_directory("sub");
    std::filesystem::permissions("readonly", std::filesystem::perms::owner_read);
    clear_protected_run_files();
    protect_run_file("listing.txt");
    EXPECT_EQ(replace_file("listing.txt", one_record), nullptr);
    EXPECT_EQ(replace_file("./listing.txt", one_record), nullptr);
    EXPECT_EQ(replace_file("sub", one_record), nullptr);
    EXPECT_EQ(contents("listing.txt"), "listing");
    EXPECT_TRUE(std::filesystem::is_directory("sub"));
    if (::geteuid() != 0) {
        EXPECT_EQ(replace_file("readonly", one_record), nullptr);
        EXPECT_EQ(contents("readonly"), "read only");
    }
    EXPECT_EQ(files_in(dir.path()), 3);
    clear_protected_run_files();
}

TEST(ReplaceFile, ADirectoryThatDoesNotExistGivesNoFile) {
    qir42::testing::ScratchDirectory dir;
    EXPECT_EQ(replace_file("missing/T.QIR", one_record), nullptr);
    EXPECT_EQ(files_in(dir.path()), 0);
}

}  // namespace
}  // namespace qir42
