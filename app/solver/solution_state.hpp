#pragma once
// Per-frequency numerical state of a run: the ground constants of the current frequency,
// the segment loads, and the interaction matrix with its pivots and symmetry transform.
// The matrix storage is allocated once per structure at its final size and is left
// uninitialised there: the fill clears it, once, at the start of every frequency.
// After the fill: the excitation and solution vector, the segment current coefficients,
// the power accumulators, the receiving-sweep counters, the network equations and the
// coupling admittances of the solution stages.

#include <cstdint>
#include <memory>
#include <vector>

#include "solver/field_environment.hpp"
#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

// Network equations of the current matrix (kept while network_solution_valid is set).
struct NetworkWork {
    int dimension = 0;
    std::vector<int> equation_segments;  // ports without a voltage source (1-based segments)
    std::vector<int> source_segments;    // ports on a voltage-source segment
    std::vector<complex> source_voltages;
    std::vector<complex> matrix;  // dimension x dimension, column-major
    std::vector<int> pivots;
    std::vector<complex> source_terms;
    std::vector<complex> port_values;
};

// Metre copies of the geometry, the source of every per-frequency scaling.
struct SavedGeometry {
    std::vector<real> x, y, z, si, bi;                        // segments
    std::vector<real> patch_x, patch_y, patch_z, patch_area;  // patches
};

// The solution stages' part of the state: plain copyable data.
struct SolutionWork {
    SavedGeometry saved;

    std::vector<complex> solution_vector;  // n + 3m entries
    std::vector<complex> seg_current_a, seg_current_b, seg_current_c;
    std::vector<int> applied_slope_segment;
    std::vector<complex> applied_slope_voltage;

    real input_power = 0;
    real network_loss = 0;
    real structure_loss = 0;
    complex input_impedance{0, 0};
    bool suppress_port_table = false;

    int receive_point_index = 1;
    int receive_theta_index = 1;
    int receive_phi_index = 1;
    int receive_segment = 0;

    NetworkWork network;
    std::vector<complex> coupling_self_admittance;
    std::vector<complex> coupling_mutual_admittance;

    real pattern_input_power = 0;
    real pattern_network_loss = 0;
};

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

    // Solution stages (excitation to patterns).
    SolutionWork work;
};

}  // namespace qir2c::QIR2C_BUILD
