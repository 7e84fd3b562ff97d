// Set-up shared by the qir42 benchmarks: a scratch working directory of their own (the
// solver writes scratch and table files into the current directory) and the matrix,
// pivot, current and junction storage of a structure of n equations.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "qir42/data/work_modules.hpp"

namespace qir42::bench {

// Makes a fresh directory under the temporary directory the working directory, and on
// destruction goes back and removes it with everything the benchmark left there.
class scratch_directory {
  public:
    explicit scratch_directory(const std::string& prefix)
        : old_(std::filesystem::current_path()),
          dir_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~scratch_directory() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

  private:
    std::filesystem::path old_, dir_;
};

// Reserves `reserve` complex numbers of matrix storage (left uninitialised, as the
// solver's own reservation is) and the pivots, currents and junction arrays for n
// equations of one structure without a Green's function file.
inline void reserve_solution_storage(int n, std::int64_t reserve) {
    auto& cma = cmarray;
    cma.neq = cma.neqmat = cma.neqmax = n;
    cma.neq2 = 0;
    cma.iresrv = reserve;
    cma.cm.release();
    cma.cm.allocate(cma.iresrv);
    cma.ip.release();
    cma.ip.allocate(2 * n);
    alloc_crnt(n, n);
    alloc_juncq(n);
    alloc_segj(100);
}

}  // namespace qir42::bench
