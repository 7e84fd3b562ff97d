// The disk room of the matrix scratch files: what the storage plan in matpar has on disk
// at once, and the refusal of a plan whose files the working directory cannot hold (a
// structure far out of core would otherwise write for hours and then fail).
#pragma once

#include <cstdint>

namespace qir42 {

// Bytes of the largest set of scratch files the plan in matpar holds at once; 0 when
// the matrix stays in core. nrow: unknowns per symmetric section; ncol: all unknowns.
std::int64_t scratch_bytes_needed(int nrow, int ncol);

// The same for the new matrix parts B, C and D beside a numerical Green's function file
// (the plan of fbngf in matpar); 0 when they stay in core. neq: stored unknowns; neq2: new.
std::int64_t ngf_scratch_bytes_needed(int neq, int neq2);

// Stops with a message of `routine` naming both figures when `needed` bytes exceed
// `free_bytes`; a negative `free_bytes` (not known) passes.
void check_scratch_room(const char* routine, std::int64_t needed, std::int64_t free_bytes);

// Bytes free to this user in the file system of the working directory, or -1.
std::int64_t working_directory_free_bytes();

}  // namespace qir42
