// The qir42 child process (see external_engine.hpp).
#include "shell/external_engine.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Starts the solver as a child process, feeds it two file names through a pipe and waits for its
// end by polling. The log and the pipe are opened first, then the child is spawned with them as
// its standard output and input. The parent drops its copies of the child's ends, writes the
// names, closes the pipe and only then starts waiting. Every failure before the wait returns
// early, and the descriptor wrapper closes whatever is open by then.
extern char** environ;

namespace kalvor {

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kGraceMilliseconds = 3000;  // between SIGTERM and SIGKILL

// Sole owner of one descriptor, with -1 for none. Copying is deleted because two owners would
// close the same number twice, perhaps after it was reused.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        // Makes a second reset, or the destructor after an early reset, do nothing.
        fd_ = -1;
    }

  private:
    int fd_;
};

void pause() {
    const timespec t{0, kPollMilliseconds * 1000000L};
    ::nanosleep(&t, nullptr);
}

// Writes everything; a child that has gone already must not end us with SIGPIPE, so the
// signal is blocked on this thread for the write and a pending one is taken away.
bool writeAll(int fd, const std::string& text) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool ok = true;
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the loop goes on from the count already done;
        // an interrupted write is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const timespec none{0, 0};
    // The pending signal must be taken while still blocked; restoring the mask first would deliver
    // it. The zero timeout makes this return at once when none is pending.
    while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

std::int64_t statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // The shell's convention: a child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return kEngineNotStarted;
}

// Waits for the child, ending it when the stop flag rises.
std::int64_t waitForChild(pid_t pid, const std::atomic<bool>* stop) {
    int waitStatus = 0;
    bool stopping = false;
    int sinceTerm = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, which leaves room to look at the stop flag on
        // each round.
        const pid_t r = ::waitpid(pid, &waitStatus, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return kEngineNotStarted;
        if (stop != nullptr && stop->load() && !stopping) {
            ::kill(pid, SIGTERM);
            // SIGTERM is sent once; later rounds add 20 ms each, so SIGKILL follows after 150 of
            // them. The child is not yet reaped, so its pid cannot belong to another process.
            stopping = true;
        } else if (stopping && (sinceTerm += kPollMilliseconds) >= kGraceMilliseconds) {
            ::kill(pid, SIGKILL);
        }
        pause();
    }
    // Once a stop was asked for, the result is 15 however the child ended.
    return stopping ? kEngineStopped : statusOf(waitStatus);
}

}  // namespace

std::int64_t runExternalEngine(const ExternalRun& run, std::string& problem) {
    struct stat info {};
    if (::stat(run.executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kEngineMissing;

    Fd log(::open(run.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (log.get() < 0) {
        problem = "The engine log " + run.logPath + " could not be made: " + std::strerror(errno);
        return kEngineNotStarted;
    }
    int ends[2];
    // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
    // seeing end of input. The dup2 copies made below do not carry the flag.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        problem = std::string("No pipe for the engine: ") + std::strerror(errno);
        return kEngineNotStarted;
    }
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, log.get(), STDOUT_FILENO);
    if (!run.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
    std::string program = run.executable;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's read end closed, writing to a dead child fails instead of filling a pipe
    // nobody reads.
    readEnd.reset();
    log.reset();
    if (spawned != 0) {
        // posix_spawn returns the error number itself, so errno is not used here.
        problem = "The engine " + run.executable + " could not be started: " + std::strerror(spawned);
        return kEngineNotStarted;
    }
    // A child that dies before reading its names still gets waited for.
    writeAll(writeEnd.get(), run.deckPath + "\n" + run.listingPath + "\n");
    // Closing gives the child end of input after the two lines; it must come before the wait, or a
    // child reading to the end would never finish.
    writeEnd.reset();
    return waitForChild(pid, run.stop);
}

}  // namespace kalvor
