#pragma once
// Whole-file reading for the drivers and loaders that take a path from the user: only a
// regular file is read (a directory, a device or a pipe is refused before any read, so
// /dev/zero cannot fill memory and a FIFO cannot block), and only up to a size cap.

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Why a path was refused, for callers whose message depends on it.
struct FileRefusal {
    enum class Reason { none, cannotOpen, notRegular, tooLarge, readFailed };
    Reason reason = Reason::none;
    // notRegular: what stands at the path ("a directory", "a named pipe (FIFO)",
    // "a character device", "a block device", "a socket").
    std::string kind;
};

// The file's text, or none with `why` set to the reason in words ("No such file or
// directory", "not a regular file", "larger than 16777216 bytes") and, when asked for,
// `refusal` to its kind. A link is followed: what counts is the file it leads to.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t cap, std::string& why,
                                           FileRefusal* refusal = nullptr);

// The same checks without reading, for readers that open the file themselves.
bool isReadableRegularFile(const std::string& path, std::size_t cap, std::string& why,
                           FileRefusal* refusal = nullptr);

}  // namespace platform
