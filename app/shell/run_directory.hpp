#pragma once
// The private directory of this process's run files: "kalvor-XXXXXX" made with mkdtemp
// (mode 0700) under $XDG_RUNTIME_DIR when that is private to the user, else the
// temporary directory, and removed with everything in it when the object goes. Deck,
// listing and engine log of each document keep their usual names inside it, so no other
// user can plant or read them and two copies of the application never share one.
//
// The engines take paths of at most 80 bytes of ASCII; a path that does not qualify is
// refused with a message, so a run fails instead of truncating the name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/private_directory.hpp"

namespace kalvor {

inline constexpr std::size_t kRunPathLimit = 80;

class RunDirectory {
  public:
    // base empty: $XDG_RUNTIME_DIR when private to the user, else $TMPDIR, else /tmp. None
    // (with the reason in `problem`) when no directory could be made.
    static std::shared_ptr<RunDirectory> create(const std::string& base = {}, std::string* problem = nullptr);
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    const std::string& path() const { return directory_->path(); }
    // ".../qirinput%ld.dat" and ".../qiroutput%ld.txt" of a document.
    std::string deckPath(std::int64_t documentNumber) const;
    std::string listingPath(std::int64_t documentNumber) const;
    // The external engine's standard output of a document's run.
    std::string logPath(std::int64_t documentNumber) const;

    struct Made {};  // only create() makes one
    RunDirectory(Made, std::unique_ptr<platform::ScratchDirectory> directory)
        : directory_(std::move(directory)) {}

  private:
    std::unique_ptr<platform::ScratchDirectory> directory_;
};

// Why an engine cannot take `path` (longer than 80 bytes, or not ASCII); none when it can.
std::optional<std::string> runPathProblem(const std::string& path);

}  // namespace kalvor
