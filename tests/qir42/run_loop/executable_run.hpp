// Runs build/bin/qir42 in its own temporary directory with the given text piped into its
// standard input, and returns its exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "deck_harness.hpp"

namespace qir42::testing {

struct process_result {
    int status = -1;
    std::string out, err;
};

class executable_dir {
  public:
    executable_dir() {
        dir_ = std::filesystem::temp_directory_path() /
               ("qir42_exe_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
    }
    ~executable_dir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    executable_dir(const executable_dir&) = delete;
    executable_dir& operator=(const executable_dir&) = delete;

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string get(const std::string& name) const { return read_file(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

    // Pipes `input` into qir42 started in this directory.
    process_result run(const std::string& input) const {
        put("stdin.txt", input);
        const std::string command =
            "cd '" + dir_.string() + "' && cat stdin.txt | '" KALVOR_BIN "/qir42' > stdout.txt 2> stderr.txt";
        const int raw = std::system(command.c_str());
        process_result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = get("stdout.txt");
        r.err = get("stderr.txt");
        return r;
    }

  private:
    static int& counter() {
        static int c = 0;
        return c;
    }
    std::filesystem::path dir_;
};

// The first row of a listing's ANTENNA INPUT PARAMETERS table.
inline std::string first_input_row(const std::string& listing) {
    const std::size_t heading = listing.find("- - - ANTENNA INPUT PARAMETERS - - -");
    if (heading == std::string::npos) return {};
    const std::size_t row = listing.find("\n     1 ", heading);
    if (row == std::string::npos) return {};
    return listing.substr(row + 1, listing.find('\n', row + 1) - row - 1);
}

inline std::string dipole_deck() { return read_file(KALVOR_FIXTURES "/qir42/dipole21.deck"); }

}  // namespace qir42::testing
