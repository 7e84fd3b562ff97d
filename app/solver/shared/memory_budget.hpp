#pragma once
// How much memory a run may give its interaction matrices: the machine's physical memory
// (or the smaller limit of the control group the process runs in), less a margin for the
// rest of the run and for the programs beside it. Asking for more than that would let the
// kernel end the process while the matrix is filled, instead of the run ending with its
// allocation-failure status.

#include <cstdint>

namespace qir2c {

// Physical memory in bytes as the process may use it (0 when it cannot be found out).
std::int64_t usable_physical_memory();

// The bytes the interaction matrices of one run may take together: physical memory less
// an eighth of it, and at least 512 MiB less (no less than 64 MiB when memory is unknown).
std::int64_t matrix_memory_budget();

}  // namespace qir2c
