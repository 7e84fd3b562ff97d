#pragma once
// One running copy per user: an exclusive flock on "kalvor.lock" in a directory that only
// this user can write, so no other user can create, replace or hold the lock. That is the
// runtime directory ($XDG_RUNTIME_DIR) when it is a directory of this user's that nobody
// else may write, else "kalvor-lock-<uid>" in the temporary directory, made with mode 0700
// and refused unless it is a real directory of this user's that nobody else may write.
// The lock file is opened without following links. The kernel drops the flock when its
// owner ends, however it ends, so the file a copy leaves behind is simply taken over.

#include <string>

namespace kalvor {

class SingleInstanceLock {
  public:
    enum class State {
        acquired,       // this copy holds the lock
        heldElsewhere,  // a living copy holds it
        failed,         // no lock could be made; problem() says why
    };

    // directory empty: chosen from the environment as above. A given directory must
    // pass the same check.
    explicit SingleInstanceLock(const std::string& directory = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    State state() const { return state_; }
    bool acquired() const { return state_ == State::acquired; }
    bool heldElsewhere() const { return state_ == State::heldElsewhere; }
    // The lock file's path (empty when no directory could be chosen).
    const std::string& path() const { return path_; }
    // failed: the message for the user, naming the lock and the reason.
    const std::string& problem() const { return problem_; }

  private:
    void fail(const std::string& what, const std::string& why);

    std::string path_;
    std::string problem_;
    int fd_ = -1;
    State state_ = State::failed;
};

}  // namespace kalvor
