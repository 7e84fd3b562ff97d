/*
 * Restores one group of settings to their defaults member by member, so that the rest of the
 * object passes unchanged from one structure to the next.
 */
#include "solver/run_settings.hpp"

namespace qir2c::QIR2C_BUILD {

// A member not assigned here silently keeps the previous structure's value, so a new per-structure
// setting needs its own line.
void RunSettings::reset_for_structure() {
    // Supplies the header's member initialisers, so the start values are written once;
    // frequency_mhz, for example, returns to 299.7925.
    const RunSettings fresh;
    plot_flags = fresh.plot_flags;
    restart_stage = fresh.restart_stage;
    approximate_integration_distance = fresh.approximate_integration_distance;
    extended_kernel = fresh.extended_kernel;
    excitation_type = fresh.excitation_type;
    // The voltage and slope source tables, unlike this one, keep their entries.
    loads.clear();
    networks.clear();
    near_field_kind = fresh.near_field_kind;
    pattern_mode = fresh.pattern_mode;
    ground_zrati = fresh.ground_zrati;
    impedance_print = fresh.impedance_print;
    couplings.clear();
    coupling_index = fresh.coupling_index;
    frequency_mhz = fresh.frequency_mhz;
    ground_kind = fresh.ground_kind;
    radial_count = fresh.radial_count;
    ground_type = fresh.ground_type;
    frequency_count = fresh.frequency_count;
    print_current_flag = fresh.print_current_flag;
    print_charge_flag = fresh.print_charge_flag;
    last_card_group = fresh.last_card_group;
    command_card_number = fresh.command_card_number;
    wire_geometry_saved = fresh.wire_geometry_saved;
    patch_geometry_saved = fresh.patch_geometry_saved;
}

}  // namespace qir2c::QIR2C_BUILD
