// The private run directory (see run_directory.hpp).
#include "shell/run_directory.hpp"

#include <unistd.h>

#include <cstdio>

namespace kalvor {

namespace {

// Makes the run directory, names the files in it and judges whether an engine can take a path. The
// names depend only on the directory and the document number, so a document's next run uses the
// same files again.
std::string defaultBase() {
    const std::string runtime = platform::privateRuntimeDirectory();
    if (!runtime.empty()) return runtime;
    const std::string tmp = platform::temporaryDirectory();
    return ::access(tmp.c_str(), W_OK | X_OK) == 0 ? tmp : "/tmp";
}

// The format must take exactly one long: document 3 with the deck format gives "/qirinput3.dat"
// after the directory.
std::string numbered(const std::string& dir, const char* format, std::int64_t n) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<long>(n));
    return dir + "/" + name;
}

}  // namespace

std::shared_ptr<RunDirectory> RunDirectory::create(const std::string& base, std::string* problem) {
    std::string why;
    auto directory = platform::ScratchDirectory::make(base.empty() ? defaultBase() : base, "kalvor-", why);
    if (!directory) {
        if (problem) *problem = "The run directory " + why;
        return nullptr;
    }
    return std::make_shared<RunDirectory>(Made{}, std::move(directory));
}

std::string RunDirectory::deckPath(std::int64_t n) const { return numbered(path(), "qirinput%ld.dat", n); }
std::string RunDirectory::listingPath(std::int64_t n) const {
    return numbered(path(), "qiroutput%ld.txt", n);
}
std::string RunDirectory::logPath(std::int64_t n) const { return numbered(path(), "qir4LogOutput%ld", n); }

std::optional<std::string> runPathProblem(const std::string& path) {
    // Counts bytes of the whole path, directory included: 80 pass, 81 are refused.
    if (path.size() > kRunPathLimit)
        return "The run file path " + path + " is longer than 80 bytes; the engine cannot take it.";
    // Read as unsigned, so UTF-8 bytes from 0x80 up exceed 0x7e and are refused along with control
    // characters; a space passes.
    for (const unsigned char c : path) {
        if (c < 0x20 || c > 0x7e)
            return "The run file path " + path +
                   " holds characters other than ASCII; the engine cannot take it.";
    }
    return std::nullopt;
}

}  // namespace kalvor
