#pragma once
// Reading the files the user opens (models and decks from the command line, the recent
// lists and the open panels; listings from the open panels). Only a regular file is
// read, and only up to a cap, so a named pipe cannot block the main thread and
// /dev/zero cannot exhaust memory. Anything else is refused with a message for the error
// log that names the file and says what stands there.

#include <cstddef>
#include <optional>
#include <string>

#include "language/include_expansion.hpp"

namespace kalvor {

// Models and decks: the same cap as a compiled KQ program.
inline constexpr std::size_t kMaxDocumentBytes = kq::kMaxExpandedBytes;
// Listings: a long sweep's listing runs to hundreds of megabytes.
inline constexpr std::size_t kMaxListingBytes = std::size_t{1} << 30;

// "Could not find file: <path>. File may have moved or have been deleted."
std::string couldNotFindMessage(const std::string& path);

// The file's bytes, or none with `problem` set to the message.
std::optional<std::string> readDocumentFile(const std::string& path, std::size_t cap, std::string& problem);

// The message for a file that could not be read in full; none when it could.
std::optional<std::string> documentFileProblem(const std::string& path, std::size_t cap);

}  // namespace kalvor
