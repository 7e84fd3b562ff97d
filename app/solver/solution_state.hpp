#pragma once
// Per-frequency numerical state of a run: the ground constants of the current frequency,
// the segment loads, and the interaction matrix with its pivots and symmetry transform.
// The matrix storage is allocated once per structure at its final size and is left
// uninitialised there: the fill clears it, once, at the start of every frequency.

#include <cstdint>
#include <memory>
#include <vector>

#include "solver/field_environment.hpp"
#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

struct SolutionState {
    // Ground constants of the current frequency (with the kernel settings the fill uses).
    FieldEnvironment environment;
    complex ground_epsc{0, 0};
    complex gw_u{1, 0}, gw_u2{1, 0};

    // Load impedance per wavelength of wire, one per segment (n + m entries).
    std::vector<complex> segment_load_impedance;

    // Matrix layout of the structure: 0 until set, 1 one square block, 2 nop mode blocks.
    std::int64_t matrix_size = 0;
    int matrix_layout = 0;
    int block_rows = 0;
    int nop = 1;

    // neq rows by npeq columns, column-major (leading dimension neq).
    std::unique_ptr<real[]> matrix_storage;
    std::int64_t matrix_entries = 0;  // complex entries the storage holds
    std::vector<int> pivot_rows;
    std::vector<complex> symmetry_transform;  // nop x nop, entry (i, j) at i + j * nop

    complex* interaction_matrix() { return reinterpret_cast<complex*>(matrix_storage.get()); }
    const complex* interaction_matrix() const {
        return reinterpret_cast<const complex*>(matrix_storage.get());
    }

    // Start of a structure: the layout is worked out again; the storage goes.
    void release() { *this = SolutionState{}; }
};

}  // namespace qir2c::QIR2C_BUILD
