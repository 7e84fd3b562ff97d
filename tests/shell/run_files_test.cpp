// The private run directory and the single-copy lock: where each lives, and what another
// user (or a careless one) can plant in their way.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "shell/run_directory.hpp"
#include "shell/single_instance_lock.hpp"
#include "shell_fixture.hpp"

namespace kalvor {
namespace {

namespace fs = std::filesystem;

// Sets (or with none, unsets) an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The old value is copied before the change, because the pointer from getenv need not stay
    // valid once setenv or unsetenv has run.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Two objects for different variables do not disturb each other; for the same variable the
    // reverse order of destruction brings back the oldest value.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, perhaps after another object had set it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // None means the variable was not set at all, which is different from being set to an empty
    // text.
    std::optional<std::string> old_;
};

// Uses lstat, so a symbolic link is reported as itself and not as its target. The mask 07777 keeps
// the sticky and set-id bits as well. A missing path gives 0, which cannot be mistaken for the
// expected 0700.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

// Runs `body` in a child process and answers its exit status (-1 when it did not exit).
int inChild(const std::function<int()>& body) {
    // The child has a copy of the test's objects, and _exit ends it without running their
    // destructors; otherwise it would delete temporary directories that the parent still uses. A
    // failed EXPECT in the child would not reach the parent, so the body answers by exit status.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunDirectory, PrivateAndRemovedWithItsFiles) {
    shelltest::TempDir base;
    std::string path;
    {
        // The inner block holds the only reference, so leaving it destroys the run directory
        // object; the path is copied out to check the disk afterwards.
        const auto runs = RunDirectory::create(base.str());
        ASSERT_TRUE(runs);
        path = runs->path();
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // rfind with start 0 matches only at the beginning, so this reads "the name starts with
        // kalvor-".
        EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("kalvor-", 0), 0u);
        EXPECT_EQ(runs->deckPath(3), path + "/qirinput3.dat");
        EXPECT_EQ(runs->listingPath(3), path + "/qiroutput3.txt");
        // Leaves a file in the directory on purpose, as a run would: the removal has to cope with
        // a directory that is not empty.
        shelltest::writeFile(runs->deckPath(3), "EN\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(RunDirectory, ReportsWhenNoneCanBeMade) {
    std::string problem;
    // On failure the answer is empty and the reason is put into the string passed by pointer.
    EXPECT_FALSE(RunDirectory::create("/nonexistent-kalvor-base", &problem));
    EXPECT_NE(problem.find("could not be made"), std::string::npos);
}

TEST(RunDirectory, PrivateWhateverTheUmaskAndOnlyInAPrivateRuntimeDirectory) {
    shelltest::TempDir runtime, tmp;
    // The fallback: when the runtime directory is not acceptable, the run directory has to appear
    // under this one.
    const ScopedEnv tmpdir("TMPDIR", tmp.str());
    struct Case {
        const char* what;
        unsigned runtimeMode;
        mode_t umask;
        bool inRuntime;
    } cases[] = {
        {"private runtime directory", 0700, 022, true},
        {"umask that takes everything", 0700, 0777, true},
        {"runtime directory others may write", 0777, 022, false},
        {"runtime directory the group may write", 0770, 022, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(runtime.path(), static_cast<fs::perms>(c.runtimeMode));
        // Set anew in each pass and restored at its end, also when an ASSERT leaves the test
        // early.
        const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.str());
        // The umask belongs to the whole process, so it is changed only around the call and put
        // back before the first check can leave the test.
        const mode_t old = ::umask(c.umask);
        const auto runs = RunDirectory::create();
        ::umask(old);
        ASSERT_TRUE(runs);
        EXPECT_EQ(fs::path(runs->path()).parent_path(), c.inRuntime ? runtime.path() : tmp.path());
        // With a umask of 0777 a directory requested as 0700 starts out as 0700 & ~0777 = 0. It
        // can reach 0700 only if the mode is set again after creation.
        EXPECT_EQ(modeOf(runs->path()), 0700u);
    }
}

TEST(RunDirectory, EnginePathsAreShortAscii) {
    // The limit itself is allowed: 80 bytes give no problem and 81 do. The function answers
    // something only when the path is unfit.
    EXPECT_FALSE(runPathProblem(std::string(80, 'a')));
    EXPECT_TRUE(runPathProblem(std::string(81, 'a')));
    // Short enough, but the two bytes C3 A8 (an e with a grave accent in UTF-8) are not ASCII.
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
        // The child leaves by _exit, so its copy of `first` is not destroyed there; its destructor
        // could give up the lock that the parent is still meant to hold.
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
        // Since _exit runs no destructor, the file stays behind, while the kernel drops the lock
        // as the process ends.
        const SingleInstanceLock mine(dir.str());
        ::_exit(mine.acquired() ? 0 : 1);  // dies holding it
    }
    int status = 0;
    ::waitpid(dying, &status, 0);
    // Makes sure the leftover is really there, so that the next lock is taken over an existing
    // file and not simply created.
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "kalvor.lock"));
    const SingleInstanceLock after(dir.str());
    EXPECT_TRUE(after.acquired());
}

TEST(SingleInstanceLock, OnlyInADirectoryNobodyElseMayWrite) {
    shelltest::TempDir runtime, tmp, elsewhere;
    const ScopedEnv tmpdir("TMPDIR", tmp.str());
    // The fallback place, with the user's number in its name: for uid 1000 it is kalvor-lock-1000
    // in the temporary directory.
    const fs::path own = tmp.path() / ("kalvor-lock-" + std::to_string(::geteuid()));
    const fs::path inRuntime = runtime.path() / "kalvor.lock", inOwn = own / "kalvor.lock";
    // A file behind the planted links. Its content is checked after each case, so opening it
    // through a link and emptying or writing it would be noticed.
    shelltest::writeFile(elsewhere.path() / "victim", "keep\n");
    struct Case {
        const char* what;
        std::optional<std::string> xdg;  // none: unset
        unsigned runtimeMode;
        std::function<void()> plant;  // what was there before
        fs::path lock;                // empty: no lock made
        const char* problem;          // part of the message when none is made
    } cases[] = {
        {"private runtime directory", runtime.str(), 0700, [] {}, inRuntime, ""},
        {"runtime directory others may write", runtime.str(), 0777, [] {}, inOwn, ""},
        {"runtime directory the group may write", runtime.str(), 0770, [] {}, inOwn, ""},
        {"no runtime directory", std::nullopt, 0700, [] {}, inOwn, ""},
        {"relative runtime directory", "run", 0700, [] {}, inOwn, ""},
        {"own directory left read-only", std::nullopt, 0700,
         [&] {
             // Created first and then given its mode by chmod, so the umask has no say. The lock
             // is expected to make this directory writable again, as the 0700 check below shows.
             fs::create_directory(own);
             ::chmod(own.c_str(), 0500);
         },
         inOwn, ""},
        {"own directory planted as a link",
         std::nullopt,
         0700,
         [&] { fs::create_directory_symlink(elsewhere.path(), own); },
         {},
         "it is a symbolic link"},
        {"own directory planted as a file",
         std::nullopt,
         0700,
         [&] { shelltest::writeFile(own, ""); },
         {},
         "Not a directory"},
        {"own directory others may write",
         std::nullopt,
         0700,
         [&] {
             // The chmod is needed here too: with a usual umask of 022 a mkdir would give 0755,
             // which others cannot write.
             fs::create_directory(own);
             ::chmod(own.c_str(), 0777);
         },
         {},
         "other users may write to it (mode 0777)"},
        {"lock file planted as a link",
         runtime.str(),
         0700,
         [&] { fs::create_symlink(elsewhere.path() / "victim", inRuntime); },
         {},
         "it is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left. remove_all deletes a symbolic link itself and not what
        // it points to, so `elsewhere` is untouched.
        fs::remove_all(own);
        fs::remove_all(inRuntime);
        fs::permissions(runtime.path(), static_cast<fs::perms>(c.runtimeMode));
        // Runs after the cleaning, which would remove what it plants, and before the lock is made,
        // which has to find it.
        c.plant();
        const ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg);
        const SingleInstanceLock lock;
        if (c.lock.empty()) {
            EXPECT_EQ(lock.state(), SingleInstanceLock::State::failed);
            EXPECT_NE(lock.problem().find(c.problem), std::string::npos) << lock.problem();
            EXPECT_EQ(lock.problem().rfind("Kalvor could not make its one-copy lock ", 0), 0u)
                << lock.problem();
        } else {
            EXPECT_TRUE(lock.acquired()) << lock.problem();
            EXPECT_EQ(lock.path(), c.lock.string());
            // symlink_status does not follow links, so a link to an ordinary file would fail here.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.lock)));
            if (c.lock == inOwn) {
                EXPECT_EQ(modeOf(own), 0700u);
            }
        }
        EXPECT_EQ(shelltest::readFile(elsewhere.path() / "victim"), "keep\n");
        // No lock may appear behind a planted link either, even when the attempt ended in an
        // error.
        EXPECT_FALSE(fs::exists(elsewhere.path() / "kalvor.lock"));
    }
}

TEST(SingleInstanceLock, ALockInASharedRuntimeDirectoryLocksNobodyOut) {
    // A kalvor.lock that some other process holds, in a runtime directory everyone may
    // write: it is not ours to honour.
    shelltest::TempDir shared, tmp;
    ::chmod(shared.path().c_str(), 0777);
    const ScopedEnv tmpdir("TMPDIR", tmp.str());
    const ScopedEnv xdg("XDG_RUNTIME_DIR", shared.str());
    const fs::path planted = shared.path() / "kalvor.lock";
    shelltest::writeFile(planted, "");
    // Opened before the fork, so the child inherits it. The lock object opens the file for itself,
    // and flock treats that as a different holder even within one process.
    const int held = ::open(planted.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Two pipes keep the processes in step: `ready` tells the parent that the lock is held,
    // `release` tells the child that it may quit. Without the first, the parent could try before
    // the file is locked and the test would show nothing.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        char byte = 0;
        const bool locked = ::flock(held, LOCK_EX) == 0;
        // Status 2 stands for a broken pipe exchange, so it is not confused with 1, a lock that
        // could not be taken.
        if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1) ::_exit(2);
        ::_exit(locked ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    {
        const SingleInstanceLock lock;
        EXPECT_TRUE(lock.acquired()) << lock.problem();
        // Getting a lock is not enough; it must lie somewhere other than the shared file.
        EXPECT_NE(lock.path(), planted.string());
    }
    ASSERT_EQ(::write(release[1], &byte, 1), 1);
    int status = 0;
    ::waitpid(holder, &status, 0);
    // Status 0 confirms that the planted file was really locked during the check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int fd : {held, ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST(SingleInstanceLock, AnotherUsersLeftoversLockNobodyOut) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root to act as uid 65534 too";
    constexpr uid_t kOther = 65534;
    // Both users start from the same environment: a shared, world-writable runtime
    // directory and a shared temporary directory (sticky, as /tmp is).
    shelltest::TempDir shared, tmp;
    ::chmod(shared.path().c_str(), 0777);
    ::chmod(tmp.path().c_str(), 01777);
    const ScopedEnv tmpdir("TMPDIR", tmp.str());
    const ScopedEnv xdg("XDG_RUNTIME_DIR", shared.str());
    // The group is changed before the user, because after setuid the process may no longer change
    // its group. Status 9 marks a switch that failed, apart from the 0 and 1 of the bodies.
    const auto asOther = [&](const std::function<int()>& body) {
        return inChild([&] { return ::setgid(kOther) == 0 && ::setuid(kOther) == 0 ? body() : 9; });
    };
    // The other user's copy ran and quit, leaving its files behind.
    EXPECT_EQ(asOther([] { return SingleInstanceLock().acquired() ? 0 : 1; }), 0);
    {
        const SingleInstanceLock mine;
        EXPECT_TRUE(mine.acquired()) << mine.problem();
        // The other user may still run one copy of their own meanwhile.
        EXPECT_EQ(asOther([] { return SingleInstanceLock().acquired() ? 0 : 1; }), 0);
    }
    // A directory of ours that the other user made first is refused, not used.
    const fs::path squatted = tmp.path() / ("kalvor-lock-" + std::to_string(::geteuid()));
    // Clears the way in case the lock above has left this directory, so that the other user's
    // mkdir can succeed.
    fs::remove_all(squatted);
    EXPECT_EQ(asOther([&] { return ::mkdir(squatted.c_str(), 0700) == 0 ? 0 : 1; }), 0);
    // The directory has the right mode, 0700, but the wrong owner, so this case fails on ownership
    // alone.
    const SingleInstanceLock refused;
    EXPECT_EQ(refused.state(), SingleInstanceLock::State::failed);
    EXPECT_NE(refused.problem().find("it belongs to another user (uid 65534)"), std::string::npos)
        << refused.problem();
}

}  // namespace
}  // namespace kalvor
