// Runs a test inside its own empty temporary directory (the scratch files TAPE*.QIR
// are opened in the working directory) and returns to the old one afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace qir42::testing {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("qir42_gn2_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return dir_; }

  private:
    static int& counter() {
        static int c = 0;
        return c;
    }
    std::filesystem::path old_, dir_;
};

}  // namespace qir42::testing
