#pragma once
// One running copy per user: an exclusive flock on "kalvor.lock" in the user's runtime
// directory (else "kalvor-<uid>.lock" in the temporary directory). The kernel drops the
// lock when its owner dies, so a crashed copy's lock file is simply taken over.

#include <string>

namespace kalvor {

class SingleInstanceLock {
  public:
    // directory empty: $XDG_RUNTIME_DIR, else the temporary directory.
    explicit SingleInstanceLock(const std::string& directory = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False when another living copy holds the lock.
    bool acquired() const { return acquired_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool acquired_ = false;
};

}  // namespace kalvor
