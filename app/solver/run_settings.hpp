#pragma once
// Run settings filled by the command cards and read by the frequency loop and every
// solution stage, with the tables of loads, sources, networks and coupling requests.
// A value-initialised RunSettings is the state at the start of a run;
// reset_for_structure() gives the start values of each structure's command section
// (the few settings that carry over an NX card, and the tables, keep their values).

#include <array>
#include <vector>

#include "solver/precision.hpp"

namespace qir2c::QIR2C_BUILD {

struct LoadEntry {
    int type = 0;
    int tag = 0;
    int first = 0;
    int last = 0;
    real resistance = 0;
    real inductance = 0;
    real capacitance = 0;
};

struct SourceEntry {
    int segment = 0;  // 1-based absolute segment number
    complex voltage{0, 0};
};

enum NetworkType : int { kTwoPort = 1, kStraightLine = 2, kCrossedLine = 3 };

struct NetworkEntry {
    int type = kTwoPort;
    int segment1 = 0;  // 1-based absolute segment numbers
    int segment2 = 0;
    std::array<real, 6> param{};
};

struct CouplingEntry {
    int tag = 0;
    int segment = 0;
};

struct RunSettings {
    // Start values of every structure's command section.
    std::array<int, 4> plot_flags{};
    int restart_stage = 1;
    real approximate_integration_distance = 1.0;
    int extended_kernel = 0;
    int excitation_type = 0;
    int near_field_kind = -1;
    int pattern_mode = -1;
    complex ground_zrati{1, 0};
    int impedance_print = 0;
    int coupling_index = 0;
    real frequency_mhz = real(299.7925);
    int ground_kind = 1;
    int radial_count = 0;
    int ground_type = 0;
    int frequency_count = 1;
    int print_current_flag = -2;
    int print_charge_flag = -1;
    int last_card_group = 1;
    int command_card_number = 0;
    bool wire_geometry_saved = false;
    bool patch_geometry_saved = false;

    // Carried over from the previous structure.
    int frequency_step_kind = 0;
    real frequency_step = 0;
    int frequency_index = 0;
    int receive_theta_count = 0;
    int receive_phi_count = 0;
    real receive_theta_start = 0;
    real receive_phi_start = 0;
    int print_current_tag = 0;
    int print_current_first = 0;
    int print_current_last = 0;
    int print_charge_tag = 0;
    int print_charge_first = 0;
    int print_charge_last = 0;

    // Kept until a card sets them.
    real wavelength = 1;
    real ground_epsr = 0;
    real ground_sigma = 0;
    real screen_length = 0;
    real screen_wire_radius = 0;
    real medium2_epsr = 0;
    real medium2_sigma = 0;
    real medium2_distance = 0;
    real medium2_depth = 0;
    int asymmetry_print = 0;
    real impedance_normalisation = 0;
    std::array<real, 6> excitation_params{};
    bool network_solution_valid = false;
    bool near_field_magnetic = false;
    std::array<int, 3> near_counts{};
    std::array<real, 6> near_params{};
    int pattern_theta_count = 0;
    int pattern_phi_count = 0;
    int pattern_axis_gain = 0;
    int pattern_normalisation = 0;
    int pattern_power_gain = 0;
    int pattern_averaging = 0;
    real pattern_theta_start = 0;
    real pattern_phi_start = 0;
    real pattern_theta_step = 0;
    real pattern_phi_step = 0;
    real pattern_range = 0;
    real pattern_gain_norm = 0;

    // Parallel frequency jobs the caller allows (lowered by the frequency loop).
    long job_count = 1;

    // Tables; each grows by one entry per card of its group.
    std::vector<LoadEntry> loads;
    std::vector<SourceEntry> voltage_sources;
    std::vector<SourceEntry> slope_sources;
    std::vector<int> slope_work_segment;      // filled by the excitation stage
    std::vector<complex> slope_work_voltage;  // filled by the excitation stage
    std::vector<NetworkEntry> networks;
    std::vector<CouplingEntry> couplings;

    // Per-frequency input impedances or receiving-pattern values of one execution.
    std::vector<real> normalisation_buffer;

    int load_count() const { return static_cast<int>(loads.size()); }
    int network_count() const { return static_cast<int>(networks.size()); }
    int coupling_count() const { return static_cast<int>(couplings.size()); }
    int voltage_source_count() const { return static_cast<int>(voltage_sources.size()); }
    int slope_source_count() const { return static_cast<int>(slope_sources.size()); }

    void lower_restart_stage(int stage) {
        if (restart_stage > stage) restart_stage = stage;
    }

    void reset_for_structure();
};

}  // namespace qir2c::QIR2C_BUILD
