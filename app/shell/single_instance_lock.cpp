// The single-copy lock (see single_instance_lock.hpp).
#include "shell/single_instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kalvor {

SingleInstanceLock::SingleInstanceLock(const std::string& directory) {
    if (!directory.empty()) {
        path_ = directory + "/kalvor.lock";
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
               runtime != nullptr && runtime[0] == '/' && ::access(runtime, W_OK) == 0) {
        path_ = std::string(runtime) + "/kalvor.lock";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/kalvor-" +
                std::to_string(::getuid()) + ".lock";
    }
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    acquired_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    if (acquired_) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) == 0 && ::write(fd_, pid.data(), pid.size()) < 0) {
            // The pid is only a note for people; the lock is the flock.
        }
    }
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kalvor
