// Working-directory lock: see working_directory_lock.hpp.
#include "qir42/common/working_directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "qir42/common/stop_request.hpp"

namespace qir42 {

// A constructor has no result to return, so a failure leaves fd_ at -1 and the caller must ask
// held(). An flock interrupted by a signal is tried again.
working_directory_lock::working_directory_lock(const std::string& directory, bool wait) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

bool working_directory_lock::acquire(const std::string& directory, const std::function<void()>& on_wait) {
    // An object that already holds a lock answers true at once, without looking at the directory
    // named.
    if (fd_ >= 0) return true;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Tried again every 50 ms rather than blocked in flock: a stop signal that arrives
    // just before a blocking call would not interrupt it.
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return false;
        }
        if (!told && errno == EWOULDBLOCK && on_wait) on_wait();
        told = true;
        // The descriptor is still a local here, not in fd_, so the destructor would not close it
        // when the poll throws.
        try {
            poll_stop_request();
        } catch (...) {
            ::close(fd);
            throw;
        }
        // The pause is 50,000,000 ns. A handled signal cuts it short, and the loop then tries the
        // lock once more before it polls.
        const timespec pause{0, 50'000'000};
        ::nanosleep(&pause, nullptr);
    }
    fd_ = fd;
    return true;
}

working_directory_lock::~working_directory_lock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

}  // namespace qir42
