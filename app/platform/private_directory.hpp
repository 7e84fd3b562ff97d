#pragma once
// Where this user's own files may live: directories that no other user can write, so
// nobody else can plant, replace, read or hold a name in them.

#include <memory>
#include <string>

namespace platform {

// Why the open directory `fd` is not private to this user (not a directory, another
// user's, writable by group or others); empty when it is.
std::string whyNotPrivate(int fd);

// $XDG_RUNTIME_DIR when it names a directory of this user's that nobody else may write;
// empty otherwise.
std::string privateRuntimeDirectory();

// $TMPDIR when it is an absolute path, else "/tmp".
std::string temporaryDirectory();

// A directory of this process's own, "<base>/<prefix>XXXXXX" made with mkdtemp and mode
// 0700 whatever the umask, so its names cannot be guessed, planted or read by others;
// removed with everything in it when the object goes.
class ScratchDirectory {
  public:
    // None when it could not be made, with `problem` saying so ("<path> could not be
    // made: <reason>").
    static std::unique_ptr<ScratchDirectory> make(const std::string& base, const std::string& prefix,
                                                  std::string& problem);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

  private:
    struct Made {};  // only make() makes one

  public:
    ScratchDirectory(Made, std::string path) : path_(std::move(path)) {}

  private:
    std::string path_;
};

}  // namespace platform
