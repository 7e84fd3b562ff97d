// Replacing a record file whole: see replace_file.hpp.
#include "qir42/common/replace_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "qir42/common/run_files.hpp"

namespace qir42 {
namespace {

void refuse(const std::string& path, const char* why) {
    std::fprintf(stderr, "qir42: %s is not replaced: %s\n", path.c_str(), why);
}

// Why the file under path may not be replaced, or null.
const char* refusal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return nullptr;  // nothing (or a dangling link) stands there
    if (is_protected_run_file(path)) return "it is this run's deck or listing";
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return "it exists and this user may not write it";
    return nullptr;
}

// A new file of a unique name beside path, made exclusively: an existing name (a link
// planted under a guessed name included) is never opened.
int make_temporary(const std::string& path, std::string& temporary) {
    // Seeded from the kernel (no descriptor needed, so a run short of descriptors still
    // fails cleanly at the open below), the time and the process.
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) seed = 0;
    seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937_64 draw(seed ^ static_cast<std::uint64_t>(::getpid()));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(10, ' ');
        for (char& c : suffix) c = letters[draw() % (sizeof letters - 1)];
        temporary = path + ".tmp" + suffix;
        const int fd =
            ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether the name still holds the file behind fd (and not a file or link put there
// since).
bool still_ours(const std::string& name, int fd) {
    struct stat by_name {}, by_fd {};
    return ::lstat(name.c_str(), &by_name) == 0 && ::fstat(fd, &by_fd) == 0 && S_ISREG(by_name.st_mode) &&
           by_name.st_dev == by_fd.st_dev && by_name.st_ino == by_fd.st_ino;
}

}  // namespace

std::unique_ptr<sequential_file> replace_file(const std::string& path,
                                              const std::function<bool(sequential_file&)>& write) {
    if (const char* why = refusal(path)) {
        refuse(path, why);
        return nullptr;
    }
    std::string temporary;
    const int fd = make_temporary(path, temporary);
    if (fd < 0) return nullptr;
    // The descriptor stays ours for the identity checks; the stream works on a duplicate.
    const int stream_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<sequential_file> file = stream_fd >= 0 ? sequential_file::adopt(stream_fd) : nullptr;
    if (!file && stream_fd >= 0) ::close(stream_fd);
    auto discard = [&] {
        file.reset();
        if (still_ours(temporary, fd)) ::unlink(temporary.c_str());
        ::close(fd);
    };
    bool ok = false;
    if (file) {
        try {
            ok = write(*file);
        } catch (...) {
            discard();
            throw;
        }
        ok = file->flush() && ok;
    }
    // The rename moves only the file this run made, and only over a name that may still
    // be replaced (it may have changed while the records were written).
    if (ok && (!still_ours(temporary, fd) || refusal(path) != nullptr)) ok = false;
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        discard();
        return nullptr;
    }
    ::close(fd);
    return file;
}

}  // namespace qir42
