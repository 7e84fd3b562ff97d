// The private run directory (see run_directory.hpp).
#include "shell/run_directory.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kalvor {

namespace {

std::string defaultBase() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] == '/' && ::access(value, W_OK | X_OK) == 0) return value;
    }
    return "/tmp";
}

std::string numbered(const std::string& dir, const char* format, std::int64_t n) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<long>(n));
    return dir + "/" + name;
}

}  // namespace

std::shared_ptr<RunDirectory> RunDirectory::create(const std::string& base, std::string* problem) {
    std::string pattern = (base.empty() ? defaultBase() : base) + "/kalvor-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        if (problem)
            *problem = "The run directory " + pattern + " could not be made: " + std::strerror(errno);
        return nullptr;
    }
    // mkdtemp makes it 0700 already; say so explicitly whatever the umask did.
    ::chmod(buffer.data(), S_IRWXU);
    return std::make_shared<RunDirectory>(Made{}, std::string(buffer.data()));
}

RunDirectory::~RunDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string RunDirectory::deckPath(std::int64_t n) const { return numbered(path_, "qirinput%ld.dat", n); }
std::string RunDirectory::listingPath(std::int64_t n) const { return numbered(path_, "qiroutput%ld.txt", n); }
std::string RunDirectory::logPath(std::int64_t n) const { return numbered(path_, "qir4LogOutput%ld", n); }

std::optional<std::string> runPathProblem(const std::string& path) {
    if (path.size() > kRunPathLimit)
        return "The run file path " + path + " is longer than 80 bytes; the engine cannot take it.";
    for (const unsigned char c : path) {
        if (c < 0x20 || c > 0x7e)
            return "The run file path " + path +
                   " holds characters other than ASCII; the engine cannot take it.";
    }
    return std::nullopt;
}

}  // namespace kalvor
