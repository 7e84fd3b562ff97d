#pragma once
// Work data of the solution of one frequency: the factored matrix the fill stage leaves,
// the excitation and solution vector, the segment current coefficients, the power
// accumulators, the receiving-sweep counters, the network equations and the coupling
// admittances. It is plain copyable data so that a frequency job can carry its own copy.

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

// The factored interaction matrix of one frequency, as the fill stage leaves it.
struct FactoredMatrix {
    std::vector<complex> matrix;  // neq x npeq, column-major
    std::vector<int> pivots;
    int nop = 1;                                  // symmetry modes
    std::vector<complex> transform{complex(1)};  // nop x nop
};

// Metre copies of the geometry, the source of every per-frequency scaling.
struct SavedGeometry {
    std::vector<real> x, y, z, si, bi;                         // segments
    std::vector<real> patch_x, patch_y, patch_z, patch_area;  // patches
};

struct SolutionState {
    FactoredMatrix factored;
    FieldEnvironment environment;
    std::vector<complex> segment_load_impedance;  // ohms per wavelength of length, per segment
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

}  // namespace qir2c::QIR2C_BUILD
