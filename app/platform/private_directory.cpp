// Directories private to this user (see private_directory.hpp).
#include "platform/private_directory.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {

// Judges the directory behind the descriptor rather than a path, so the answer stays true of what
// the caller has open even if the name is later pointed elsewhere. The first failed test gives the
// reason.
std::string whyNotPrivate(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return "it cannot be examined";
    if (!S_ISDIR(info.st_mode)) return "it is not a directory";
    if (info.st_uid != ::geteuid())
        return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    // Only the write bits count: 0755 passes, while 0775 is refused as "(mode 0775)". A shared
    // 1777 directory is refused too, and the mask 07777 keeps its sticky bit in the message.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return std::string("other users may write to it (mode ") + mode + ")";
    }
    return {};
}

std::string privateRuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Unset, empty and relative values all end here, since a relative one would depend on the
    // current directory.
    if (runtime == nullptr || runtime[0] != '/') return {};
    const int fd = ::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    const bool mine = whyNotPrivate(fd).empty();
    ::close(fd);
    return mine ? runtime : std::string();
}

std::string temporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

std::unique_ptr<ScratchDirectory> ScratchDirectory::make(const std::string& base, const std::string& prefix,
                                                         std::string& problem) {
    const std::string pattern = base + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // copy; `pattern` stays as it was for the message.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        problem = pattern + " could not be made: " + std::strerror(errno);
        return nullptr;
    }
    // From here the object owns the directory, so a failing return below also removes it, unless
    // path_ is cleared first.
    auto made = std::make_unique<ScratchDirectory>(Made{}, buffer.data());
    // mkdtemp gives 0700 less what the umask takes; set 0700 through a descriptor of the
    // directory just made, never through a link put in its place.
    const int fd = ::open(buffer.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    const bool ours =
        fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // `closed` can be true only when `ours` is, so the single test on it below covers both
    // failures.
    const bool closed = ours && ::fchmod(fd, S_IRWXU) == 0;
    if (fd >= 0) ::close(fd);
    if (!ours) made->path_.clear();  // something else stands there now: leave it alone
    if (!closed) {
        problem = std::string(buffer.data()) + " could not be made private.";
        return nullptr;
    }
    return made;
}

ScratchDirectory::~ScratchDirectory() {
    // An empty path_ means make() gave the directory up, so nothing is removed.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace platform
