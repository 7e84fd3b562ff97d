// Direct-access scratch files of the out-of-core matrix: one logical record per block,
// cut into physical records of at most 2047 complex numbers held back to back in
// fixed-length slots (16 bytes per number: real part, then imaginary part). Record
// numbers and file offsets are 64-bit; a logical record is moved with one pread or
// pwrite. Reading a slot that was never written, or any failed transfer, reports the
// RECIN or RECOT lines on standard output and on the listing and ends the run as a
// failure (non-zero exit), never as a success.
#pragma once

#include <cstdint>
#include <string>

#include "qir42/common/array.hpp"
#include "qir42/common/stop.hpp"

namespace qir42 {

// How a logical record of each unit (1 .. 21) is split into physical records.
struct rstruc_block {
    int phys_per_logical[22] = {};
    int phys_len_full[22] = {};
    int phys_len_last[22] = {};
};
inline rstruc_block rstruc;

// Opens `name` on `unit` for logical records of n complex numbers (status "unknown":
// created when missing). disposition is not used.
void daopen(int unit, const std::string& name, const std::string& status, const std::string& disposition,
            std::int64_t n);

// Closes the unit; with remove = true (status "DELETE") its file goes too.
void daclose(int unit, bool remove);

// Writes a(i1 .. i2) (a is 1-based: a[0] is element 1) as logical record l of the unit.
void recot(const complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l, const char* trace);

// Reads logical record l of the unit into a(i1 .. i2).
void recin(complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l, const char* trace);

// recot and recin in two halves, for a transfer made on another thread: write_record
// and read_record transfer and return the physical record that failed (0 when none
// did; -1 for a unit not open) without a word; the run's thread then hands a failure to
// report_transfer_failure, which gives recot's or recin's lines and ends the run as they
// do. Transfers of different records may run on several threads at once; a record is
// not read while it is being written, and no unit is opened or closed meanwhile.
std::int64_t write_record(const complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l);
std::int64_t read_record(complex* a, int unit, std::int64_t i1, std::int64_t i2, std::int64_t l);
[[noreturn]] void report_transfer_failure(bool writing, int unit, std::int64_t i1, std::int64_t i2,
                                          std::int64_t l, std::int64_t phys, const char* trace);

}  // namespace qir42
