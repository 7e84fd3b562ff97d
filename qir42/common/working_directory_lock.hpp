// Exclusive advisory lock on the working directory for the whole run. Two runs in one
// directory would share the scratch files TAPE*.QIR, the ground-table and NGF files and
// corrupt each other's matrix; the second run waits until the first ends. The lock is on
// the directory itself (flock on its descriptor), so no lock file is left behind, and
// the kernel drops it when its holder ends in any way.
#pragma once

#include <functional>
#include <string>

namespace qir42 {

class working_directory_lock {
  public:
    working_directory_lock() = default;  // holds nothing until acquire
    // Blocks until the lock on `directory` is held; wait = false fails at once instead.
    explicit working_directory_lock(const std::string& directory, bool wait = true);
    ~working_directory_lock();
    working_directory_lock(const working_directory_lock&) = delete;
    working_directory_lock& operator=(const working_directory_lock&) = delete;

    // Takes the lock, waiting for it; when another process holds it, on_wait is called
    // once before the wait. A stop signal during the wait ends it through
    // poll_stop_request. False (nothing held) when the directory cannot be opened.
    bool acquire(const std::string& directory, const std::function<void()>& on_wait);

    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace qir42
