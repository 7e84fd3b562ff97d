// Capped reading of regular files (see regular_file.hpp).

#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_descriptor.hpp"

namespace platform {
namespace {

// openChecked asks for this only after S_ISREG has failed, so the last line serves kinds that none
// of the tests name.
const char* kindInWords(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Returns false in every case, so that openChecked can record the reason and fail in one
// statement. A null `refusal` means the caller wants only the words in `why`.
bool refuse(FileRefusal* refusal, FileRefusal::Reason reason, std::string kind = {}) {
    if (refusal != nullptr) *refusal = FileRefusal{reason, std::move(kind)};
    return false;
}

// Opens without blocking (a FIFO would wait for a writer) and checks the kind and size.
bool openChecked(std::size_t cap, std::string& why, const FileDescriptor& out, FileRefusal* refusal) {
    using Reason = FileRefusal::Reason;
    if (out.get() < 0) {
        // errno is still the one left by open(), so nothing that might change it may come between
        // the opening and this line.
        why = std::strerror(errno);
        return refuse(refusal, Reason::cannotOpen);
    }
    struct stat info {};
    if (::fstat(out.get(), &info) != 0) {
        why = std::strerror(errno);
        return refuse(refusal, Reason::cannotOpen);
    }
    if (!S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "Is a directory" : "not a regular file";
        return refuse(refusal, Reason::notRegular, kindInWords(info.st_mode));
    }
    // A file of exactly `cap` bytes passes. This refuses an oversized file before any of it is
    // read.
    if (static_cast<unsigned long long>(info.st_size) > cap) {
        why = "larger than " + std::to_string(cap) + " bytes";
        return refuse(refusal, Reason::tooLarge);
    }
    // Resets what an earlier call may have left in the caller's object.
    if (refusal != nullptr) *refusal = FileRefusal{};
    return true;
}

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

// Checks and reads through one descriptor, so the file examined is the file read. It reads until
// read() returns 0 rather than relying on the size fstat gave. An empty file yields an empty
// string, not none, and a failure midway drops the text gathered so far.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t cap, std::string& why,
                                           FileRefusal* refusal) {
    FileDescriptor fd(openForReading(path));
    if (!openChecked(cap, why, fd, refusal)) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A signal came before any byte was transferred, so trying again loses nothing.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            refuse(refusal, FileRefusal::Reason::readFailed);
            return std::nullopt;
        }
        // The file may grow while it is read: the cap holds for what is read.
        if (text.size() + static_cast<std::size_t>(got) > cap) {
            // With a cap of 100000, a first chunk of 65536 bytes is kept and a second of 34465
            // would make 100001, so the file is refused before that chunk is appended.
            why = "larger than " + std::to_string(cap) + " bytes";
            refuse(refusal, FileRefusal::Reason::tooLarge);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Shares openChecked with readRegularFile but reads nothing, so readFailed is never the reason
// given here.
bool isReadableRegularFile(const std::string& path, std::size_t cap, std::string& why, FileRefusal* refusal) {
    FileDescriptor fd(openForReading(path));
    return openChecked(cap, why, fd, refusal);
}

}  // namespace platform
