/*
 * Excites and solves the factored system, then writes the listing sections that depend on the
 * solution. Each pass of the loop handles one excitation, and the settings decide whether near
 * fields or patterns follow the currents. Without a plane wave one pass is enough; with one, the
 * loop steps the incidence angles in the settings and solves again.
 */
#include "solver/frequency_solution.hpp"

#include <cmath>

#include "solver/command_cards.hpp"
#include "solver/excitation.hpp"
#include "solver/input_parameters_listing.hpp"
#include "solver/near_fields.hpp"
#include "solver/network_solution.hpp"
#include "solver/power_budget.hpp"
#include "solver/radiation_patterns.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

int end_code(RunState& state, int sweep_count) {
    if (sweep_count != 1) return kNextFrequency;
    state.print("\n\n\n");
    return kExecutionEnds;
}

// An excitation beyond the range of the arithmetic (fields near the largest real) gives
// currents that are not finite; like a singular matrix, that is no solution, and the run
// stops rather than listing them as results.
void check_finite_currents(RunState& state) {
    // Runs before any current is listed; one infinite or NaN part is enough to stop.
    for (const complex& c : state.solution.work.solution_vector) {
        if (std::isfinite(pd(c.real())) && std::isfinite(pd(c.imag()))) continue;
        state.print("\n\n  SOLUTION ERROR: THE CURRENTS ARE NOT FINITE - CHECK THE EXCITATION DATA");
        state.stop(-1);
    }
}

}  // namespace

int frequency_solution(RunState& state, int stage, int frequency_index, int sweep_count) {
    RunSettings& s = state.settings;
    SolutionWork& sol = state.solution.work;
    for (;;) {
        const bool plane_wave = s.excitation_type >= 1 && s.excitation_type <= 3;
        if (stage <= 3) {
            // From the second incidence direction on, a positive print flag also suppresses the
            // port table.
            if (s.print_current_flag > 0 && sol.receive_point_index > 1) sol.suppress_port_table = true;
            set_up_excitation(state);
            solve_with_networks(state);
            check_finite_currents(state);
            list_input_parameters(state, frequency_index);
            list_currents_and_charges(state);
            list_power_budget(state);
            collect_coupling(state);
        }
        if (s.last_card_group == kGroupExecute) {
            if (!plane_wave) return end_code(state, sweep_count);
        } else {
            if (stage <= 5 && s.near_field_kind != -1) {
                // Stage 5 is past the solution block (stage <= 3) but still admits near fields.
                if (stage <= 4) s.restart_stage = 5;
                list_near_fields(state);
                // The request is spent at the last frequency; earlier frequencies leave it set for
                // the next one.
                if (frequency_index == sweep_count) s.near_field_kind = -1;
                if (sweep_count == 1) {
                    state.print("\n\n\n");
                    return kExecutionEnds;
                }
            }
            list_radiation_patterns(state);
        }
        if (!plane_wave) {
            if (frequency_index == sweep_count) s.pattern_mode = -1;
            return end_code(state, sweep_count);
        }
        // Next incidence direction: theta fastest, then phi.
        ++sol.receive_point_index;
        // The index before the increment is compared: with a theta count of 3, values 1 and 2 go
        // round again and 3 wraps to the next phi.
        const int theta_before = sol.receive_theta_index++;
        s.excitation_params[0] += s.excitation_params[3];
        if (theta_before < s.receive_theta_count) continue;
        sol.receive_theta_index = 1;
        s.excitation_params[0] = s.receive_theta_start;
        s.excitation_params[1] += s.excitation_params[4];
        const int phi_before = sol.receive_phi_index++;
        // On return theta is back at its start, while the phi angle and index stand one step past
        // the last direction solved.
        if (phi_before >= s.receive_phi_count) return kReceivingSweepDone;
    }
}

}  // namespace qir2c::QIR2C_BUILD
