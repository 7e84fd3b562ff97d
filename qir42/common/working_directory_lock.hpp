// Exclusive advisory lock on the working directory for the whole run. Two runs in one
// directory would share the scratch files TAPE*.QIR and corrupt each other's matrix;
// the second run waits here until the first ends. The lock is on the directory itself
// (flock on its descriptor), so no lock file is left behind.
#pragma once

#include <string>

namespace qir42 {

class working_directory_lock {
  public:
    // Blocks until the lock on `directory` is held; wait = false fails at once instead.
    explicit working_directory_lock(const std::string& directory = ".", bool wait = true);
    ~working_directory_lock();
    working_directory_lock(const working_directory_lock&) = delete;
    working_directory_lock& operator=(const working_directory_lock&) = delete;

    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace qir42
