// Reading the files the user opens (see document_file.hpp).
#include "shell/document_file.hpp"

#include "platform/regular_file.hpp"

namespace kalvor {

namespace {

// Turns the outcome of a capped regular-file read into either bytes or one message for the user.
// Both public readers pass the platform layer's refusal to the same message builder, so reading a
// file and only testing it describe a failure in the same words. The cap in the message is the one
// the caller passed.
std::string refusalMessage(const std::string& path, std::size_t cap, const std::string& why,
                           const platform::FileRefusal& refusal) {
    using Reason = platform::FileRefusal::Reason;
    switch (refusal.reason) {
        case Reason::none:
        case Reason::cannotOpen:
            break;
        case Reason::notRegular:
            // A directory reads "It is a directory."; other kinds get ", not a regular file."
            // added.
            return "Could not open file: " + path + ". It is " + refusal.kind +
                   (refusal.kind == "a directory" ? "." : ", not a regular file.");
        case Reason::tooLarge:
            // The shift rounds down to whole MB: a cap of 1 << 30 bytes shows as 1024 MB.
            return "Could not open file: " + path + ". It is larger than " + std::to_string(cap) +
                   " bytes (" + std::to_string(cap >> 20) + " MB), the most Kalvor reads.";
        case Reason::readFailed:
            return "Could not read file: " + path + ": " + why + ".";
    }
    return couldNotFindMessage(path);
}

}  // namespace

std::string couldNotFindMessage(const std::string& path) {
    return "Could not find file: " + path + ". File may have moved or have been deleted.";
}

std::optional<std::string> readDocumentFile(const std::string& path, std::size_t cap, std::string& problem) {
    std::string why;
    platform::FileRefusal refusal;
    std::optional<std::string> bytes = platform::readRegularFile(path, cap, why, &refusal);
    // On success problem keeps whatever the caller had in it, so test the returned optional.
    if (!bytes) problem = refusalMessage(path, cap, why, refusal);
    return bytes;
}

std::optional<std::string> documentFileProblem(const std::string& path, std::size_t cap) {
    std::string why;
    platform::FileRefusal refusal;
    if (platform::isReadableRegularFile(path, cap, why, &refusal)) return std::nullopt;
    return refusalMessage(path, cap, why, refusal);
}

}  // namespace kalvor
