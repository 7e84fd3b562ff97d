// The private run directory and the single-copy lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/run_directory.hpp"
#include "shell/single_instance_lock.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

TEST(RunDirectory, PrivateAndRemovedWithItsFiles) {
    shelltest::TempDir base;
    std::string path;
    {
        const auto runs = RunDirectory::create(base.str());
        ASSERT_TRUE(runs);
        path = runs->path();
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("kalvor-", 0), 0u);
        EXPECT_EQ(runs->deckPath(3), path + "/qirinput3.dat");
        EXPECT_EQ(runs->listingPath(3), path + "/qiroutput3.txt");
        shelltest::writeFile(runs->deckPath(3), "EN\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(RunDirectory, ReportsWhenNoneCanBeMade) {
    std::string problem;
    EXPECT_FALSE(RunDirectory::create("/nonexistent-kalvor-base", &problem));
    EXPECT_NE(problem.find("could not be made"), std::string::npos);
}

TEST(RunDirectory, EnginePathsAreShortAscii) {
    EXPECT_FALSE(runPathProblem(std::string(80, 'a')));
    EXPECT_TRUE(runPathProblem(std::string(81, 'a')));
    EXPECT_TRUE(runPathProblem("/tmp/mod\xC3\xA8le/qirinput1.dat"));
    EXPECT_FALSE(runPathProblem("/tmp/kalvor-abc123/qirinput1.dat"));
}

TEST(SingleInstanceLock, SecondCopyRefusedAndDeadOwnersLockReclaimed) {
    shelltest::TempDir dir;
    {
        const SingleInstanceLock first(dir.str());
        ASSERT_TRUE(first.acquired());
        // Another process (the lock is per open file, as between two copies).
        const pid_t child = ::fork();
        if (child == 0) {
            const SingleInstanceLock second(dir.str());
            ::_exit(second.acquired() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A lock file left by a copy that died is taken over.
    const pid_t dying = ::fork();
    if (dying == 0) {
        const SingleInstanceLock mine(dir.str());
        ::_exit(mine.acquired() ? 0 : 1);  // dies holding it
    }
    int status = 0;
    ::waitpid(dying, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "kalvor.lock"));
    const SingleInstanceLock after(dir.str());
    EXPECT_TRUE(after.acquired());
}

}  // namespace
}  // namespace kalvor
