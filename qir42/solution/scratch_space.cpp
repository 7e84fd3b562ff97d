// Disk room of the scratch files: see scratch_space.hpp.
#include "qir42/solution/scratch_space.hpp"

#include <sys/statvfs.h>

#include <algorithm>
#include <string>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"

namespace qir42 {
namespace {

constexpr std::int64_t kPhysicalMax = 2047;
constexpr std::int64_t kBytesPerNumber = 16;
constexpr std::int64_t kMegabyte = 1'000'000;

// A logical record of n numbers takes whole fixed-length slots of min(n, 2047) numbers.
std::int64_t record_bytes(std::int64_t n) {
    if (n <= 0) return 0;
    return ((n - 1) / kPhysicalMax + 1) * std::min(n, kPhysicalMax) * kBytesPerNumber;
}

}  // namespace

std::int64_t scratch_bytes_needed(int nrow, int ncol) {
    const auto& p = matpar;
    if (p.ICASE <= 2) return 0;
    // TAPE11.QIR: the equations of the first section in blocks of columns.
    const std::int64_t columns = p.file_blocks * record_bytes(static_cast<std::int64_t>(ncol) * p.cols_per_block);
    if (p.ICASE == 3) return columns;
    // By sections: TAPE12.QIR holds every section's rows column by column while first
    // TAPE11.QIR and then the factored sections of TAPE11.DAT stand beside it.
    const std::int64_t sections = ncol / nrow;
    const std::int64_t regrouped = static_cast<std::int64_t>(ncol) * record_bytes(nrow);
    const std::int64_t factored =
        p.ICASE == 4 ? sections * record_bytes(static_cast<std::int64_t>(nrow) * nrow)
                     : sections * p.sect_blocks * record_bytes(static_cast<std::int64_t>(nrow) * p.sect_cols_per_block);
    return regrouped + std::max(columns, factored);
}

std::int64_t ngf_scratch_bytes_needed(int neq, int neq2) {
    const auto& p = matpar;
    if (p.ICASX <= 1) return 0;
    const std::int64_t n1 = neq, n2 = neq2;
    // TAPEB.QIR (B by rows), TAPEC.QIR (C) and TAPED.QIR (D) together; with the parts on
    // file TAPEBB.QIR (B by columns) beside them, and D factored whole in one record.
    const std::int64_t b = p.b_row_blocks * record_bytes(n2 * p.b_rows_per_block);
    const std::int64_t c = p.new_blocks * record_bytes(n1 * p.new_per_block);
    const std::int64_t d = p.new_blocks * record_bytes(n2 * p.new_per_block);
    if (p.ICASX == 2) return b + c + d;
    const std::int64_t bb = p.new_blocks * record_bytes(n1 * p.new_per_block);
    const std::int64_t whole_d = p.ICASX == 3 ? record_bytes(n2 * n2) : 0;
    return b + c + bb + std::max(d, whole_d);
}

void check_scratch_room(const char* routine, std::int64_t needed, std::int64_t free_bytes) {
    if (free_bytes < 0 || needed <= free_bytes) return;
    const std::int64_t need_mb = (needed + kMegabyte - 1) / kMegabyte, free_mb = free_bytes / kMegabyte;
    write_line(unit_numbers::listing, std::string(" ") + routine + ": ERROR - THE MATRIX SCRATCH FILES NEED " +
                                          std::to_string(need_mb) +
                                          " MB BUT THE WORKING DIRECTORY HAS " + std::to_string(free_mb) +
                                          " MB FREE");
    stop();
}

std::int64_t working_directory_free_bytes() {
    struct statvfs fs {};
    if (::statvfs(".", &fs) != 0) return -1;
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

}  // namespace qir42
