// Starts build/bin/qir42 as a child process in a directory, with standard input from a
// file there, so that a test can act while it runs (send it a signal, start a second
// run beside it) and then collect its exit status.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "executable_run.hpp"

namespace qir42::testing {

class background_run {
  public:
    // input: the dialogue's lines; tag names the files of this run's streams
    // (tag.in, tag.out, tag.err) in the directory.
    // as_other_user: when the test runs as root, the run is made by the user nobody, for
    // whom the files the test made read-only really are (root may write any file).
    background_run(const executable_dir& dir, const std::string& input, const std::string& tag,
                   bool as_other_user = false)
        : dir_(dir), tag_(tag) {
        dir.put(tag + ".in", input);
        const std::string where = dir.path("");
        const std::string in = dir.path(tag + ".in"), out = dir.path(tag + ".out"), err = dir.path(tag + ".err");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int i = ::open(in.c_str(), O_RDONLY);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (i < 0 || o < 0 || e < 0 || ::chdir(where.c_str()) != 0) ::_exit(126);
            if (as_other_user && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(125);
            ::dup2(i, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execl(KALVOR_BIN "/qir42", "qir42", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~background_run() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    background_run(const background_run&) = delete;
    background_run& operator=(const background_run&) = delete;

    void signal(int number) const { ::kill(pid_, number); }
    // The exit status, or 128 + the signal that ended the process.
    int wait() {
        if (status_ >= 0) return status_;
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }
    bool running() {
        if (status_ >= 0) return false;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == 0) return true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return false;
    }
    std::string err() const { return dir_.get(tag_ + ".err"); }

    static constexpr uid_t kNobody = 65534;

  private:
    const executable_dir& dir_;
    std::string tag_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Waits (up to a minute, far beyond what any case needs) until `ready` holds; false if
// it never did.
inline bool eventually(const std::function<bool()>& ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace qir42::testing
