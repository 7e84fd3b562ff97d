// The single-copy lock (see single_instance_lock.hpp).
#include "shell/single_instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_descriptor.hpp"
#include "platform/private_directory.hpp"

namespace kalvor {

namespace {

constexpr const char* kLockName = "kalvor.lock";

// Why `path` could not be opened as asked; a link is named as such (the kernel says
// ELOOP or, for a directory, ENOTDIR).
std::string openError(const std::string& path, int error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return "it is a symbolic link";
    return std::strerror(error);
}

}  // namespace

void SingleInstanceLock::fail(const std::string& what, const std::string& why) {
    state_ = State::failed;
    problem_ = "Kalvor could not make its one-copy lock " + what + ": " + why +
               ". It runs on without it, so a second copy would not be refused.";
}

SingleInstanceLock::SingleInstanceLock(const std::string& directory) {
    std::string dir = directory;
    bool ownLockDirectory = false;
    if (dir.empty()) dir = platform::privateRuntimeDirectory();
    if (dir.empty()) {
        // No private runtime directory: one of our own in the temporary directory.
        dir = platform::temporaryDirectory() + "/kalvor-lock-" + std::to_string(::geteuid());
        ownLockDirectory = true;
        if (::mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
            fail("directory " + dir, std::strerror(errno));
            return;
        }
    }
    // Not through a link: a planted one would lead the lock into someone else's directory.
    const platform::FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dirFd.get() < 0) {
        fail("directory " + dir, openError(dir, errno));
        return;
    }
    if (const std::string why = platform::whyNotPrivate(dirFd.get()); !why.empty()) {
        fail("directory " + dir, why);
        return;
    }
    // Ours and closed to others: make it 0700 whatever the umask or an earlier run left.
    if (ownLockDirectory && ::fchmod(dirFd.get(), S_IRWXU) != 0) {
        fail("directory " + dir, std::strerror(errno));
        return;
    }
    path_ = dir + "/" + kLockName;
    fd_ = ::openat(dirFd.get(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd_ < 0) {
        fail(path_, openError(path_, errno));
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        fail(path_, "it is not a file of this user's");
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            state_ = State::heldElsewhere;
        } else {
            fail(path_, std::strerror(errno));
        }
        return;
    }
    state_ = State::acquired;
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0 && ::write(fd_, pid.data(), pid.size()) < 0) {
        // The pid is only a note for people; the lock is the flock.
    }
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kalvor
