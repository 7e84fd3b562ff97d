// Command cards that set up the run: frequency, loads, ground, excitation, networks,
// field and pattern requests, print and plot options.
#include "solver/command_cards.hpp"

#include <algorithm>
#include <cstdint>

#include "solver/math.hpp"
#include "solver/segment_lookup.hpp"
#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// True when the previous card belongs to another group; the group becomes `group`.
bool enter_group(RunSettings& s, int group) {
    // The old group must be compared before it is overwritten. PT, PQ and PL leave last_card_group
    // alone, so a PT between two LD cards does not restart the load table.
    const bool fresh = s.last_card_group != group;
    s.last_card_group = group;
    return fresh;
}

// A count of the card beyond its limit is the card's data error.
void check_card_count(RunState& state, const CommandCard& c, const char* what, std::int64_t count,
                      std::int64_t limit) {
    // A count equal to the limit passes, and so does a negative one.
    if (count <= limit) return;
    state.print("\n  COMMAND DATA CARD \"%s\" ERROR:\n  %s %lld IS BEYOND THE LIMIT %lld", c.mnemonic, what,
                static_cast<long long>(count), static_cast<long long>(limit));
    state.stop(-1);
}

// The points of a grid whose counts are fields first..last of the card: a non-positive
// count asks for no points at all. The product is taken in 64 bits, saturated at the
// largest value.
std::int64_t point_count(const CommandCard& c, std::size_t first, std::size_t last) {
    // Fields 1..2 holding 181 and 2 give 362 points; a zero or negative field makes the product 0.
    std::int64_t points = 1;
    for (std::size_t k = first; k <= last; ++k) {
        // On overflow the builtin stores a wrapped product, which could slip under a limit, so it
        // is replaced by INT64_MAX. Three int fields near 2^31 are enough to overflow. A later
        // zero field still brings the saturated value back to 0.
        if (__builtin_mul_overflow(points, std::max<std::int64_t>(c.i[k], 0), &points)) points = INT64_MAX;
    }
    return points;
}

}  // namespace

CardEffect card_fr(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    // Checked before the settings are touched, so an excessive sweep stops the run with nothing
    // stored.
    check_card_count(state, c, "FREQUENCY COUNT", c.i[1], state.limits.max_frequencies);
    s.frequency_step_kind = c.i[0];
    s.frequency_count = c.i[1] == 0 ? 1 : c.i[1];
    s.frequency_mhz = c.f[0];
    s.frequency_step = c.f[1];
    // EX leaves impedance_print at 1 only when its card gave no positive normalisation value (a
    // positive one turns 1 into 2), so just that case is reset here.
    if (s.impedance_print == 1) s.impedance_normalisation = 0;
    // Stage 1 makes the next execution set frequency_index back to 1 and begin the new sweep from
    // its start.
    s.restart_stage = 1;
    s.last_card_group = kGroupFrequency;
    return CardEffect::kNext;
}

CardEffect card_ld(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    // Consecutive LD cards add to one table; the first one after another group's card discards the
    // old loads.
    if (enter_group(s, kGroupLoad)) {
        s.loads.clear();
        s.lower_restart_stage(2);
    }
    // Type -1 clears the loads and adds none.
    if (c.i[0] == -1) return CardEffect::kNext;
    LoadEntry load;
    load.type = c.i[0];
    load.tag = c.i[1];
    load.first = c.i[2];
    // A last segment of 0 means the range is the first one alone: 5, 0 is stored as 5..5.
    load.last = c.i[3] == 0 ? c.i[2] : c.i[3];
    load.resistance = c.f[0];
    load.inductance = c.f[1];
    load.capacitance = c.f[2];
    // The entry is stored before its range is checked, and the error message reads load_count()
    // afterwards.
    s.loads.push_back(load);
    if (c.i[3] != 0 && c.i[3] < c.i[2]) {
        state.print("\n\n  DATA FAULT ON LOADING CARD No: %d: ITAG STEP1: %d IS GREATER THAN ITAG STEP2: %d",
                    s.load_count(), c.i[2], c.i[3]);
        state.stop(-1);
    }
    return CardEffect::kNext;
}

CardEffect card_gn(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    s.lower_restart_stage(2);
    s.last_card_group = kGroupGround;
    if (c.i[0] == -1) {
        s.ground_kind = 1;
        s.radial_count = 0;
        s.ground_type = 0;
        return CardEffect::kNext;
    }
    // Every type but perfect (1) and Sommerfeld (2) is the reflection-coefficient ground,
    // which the listing names: settle it here, so that the fill, the sources and the
    // patterns all work over the ground the listing reports.
    s.ground_type = c.i[0] == 1 || c.i[0] == 2 ? c.i[0] : 0;
    s.radial_count = c.i[1];
    s.ground_kind = 2;
    s.ground_epsr = c.f[0];
    s.ground_sigma = c.f[1];
    // Fields 3 and 4 have two meanings. With radial wires they are the screen length and wire
    // radius, and the second-medium values keep what an earlier GN or GD stored; without radials
    // they begin the four second-medium values.
    if (s.radial_count != 0) {
        if (s.ground_type == 2) {
            state.print("\n\n  RADIAL WIRE G.S. APPROXIMATION MAY NOT BE USED WITH SOMMERFELD GROUND OPTION");
            state.stop(-1);
        }
        s.screen_length = c.f[2];
        s.screen_wire_radius = c.f[3];
    } else {
        s.medium2_epsr = c.f[2];
        s.medium2_sigma = c.f[3];
        s.medium2_distance = c.f[4];
        s.medium2_depth = c.f[5];
    }
    return CardEffect::kNext;
}

CardEffect card_ex(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    if (enter_group(s, kGroupExcitation)) {
        s.voltage_sources.clear();
        s.slope_sources.clear();
        s.impedance_print = 0;
        s.lower_restart_stage(3);
    }
    // The fourth integer packs two decimal digits: 11 gives asymmetry_print 1 here and
    // impedance_print 1 below.
    s.asymmetry_print = c.i[3] / 10;
    if (c.i[0] == 0 || c.i[0] == 5) {
        s.network_solution_valid = false;
        s.excitation_type = c.i[0];
        SourceEntry source;
        source.segment = segment_by_tag(state, c.i[1], c.i[2]);
        source.voltage = complex(c.f[0], c.f[1]);
        // Blank voltage fields read as 0, so a magnitude under 1e-20 is replaced by 1 + 0j and the
        // source still drives the structure.
        if (cabs(source.voltage) < real(1e-20)) source.voltage = complex(1, 0);
        (c.i[0] == 0 ? s.voltage_sources : s.slope_sources).push_back(source);
        s.impedance_print = c.i[3] - 10 * (c.i[3] / 10);
        s.impedance_normalisation = c.f[2];
        // Mode 2 marks a normalisation value supplied by the card: print digit 1 with a third real
        // of 50 becomes 2, with 0 it stays 1.
        if (s.impedance_print == 1 && c.f[2] > 0) s.impedance_print = 2;
        return CardEffect::kNext;
    }
    // Tests the previous excitation type, so it has to run before the next line overwrites it. The
    // network solution is dropped only when the drive changes from applied sources to another
    // type.
    if (s.excitation_type == 0 || s.excitation_type == 5) s.network_solution_valid = false;
    s.excitation_type = c.i[0];
    s.receive_theta_count = c.i[1];
    s.receive_phi_count = c.i[2];
    for (std::size_t k = 0; k < 6; ++k) s.excitation_params[k] = c.f[k];
    s.receive_theta_start = c.f[0];
    s.receive_phi_start = c.f[1];
    // Needed even though enter_group may have cleared them: an EX card of type 0 or 5 just before
    // this one belongs to the same group and would leave its sources behind.
    s.voltage_sources.clear();
    s.slope_sources.clear();
    return CardEffect::kNext;
}

CardEffect card_nt_tl(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    // NT and TL share one group, so the two kinds can be mixed in one table without clearing it.
    if (enter_group(s, kGroupNetwork)) {
        s.networks.clear();
        s.network_solution_valid = false;
        s.lower_restart_stage(3);
    }
    // A segment position of -1 clears the networks and adds none.
    if (c.i[1] == -1) return CardEffect::kNext;
    NetworkEntry net;
    net.type = c.is("NT") ? kTwoPort : kStraightLine;
    net.segment1 = segment_by_tag(state, c.i[0], c.i[1]);
    net.segment2 = segment_by_tag(state, c.i[2], c.i[3]);
    for (std::size_t k = 0; k < 6; ++k) net.param[k] = c.f[k];
    // The sign of a TL card's first real selects the line type: -50 is stored as a crossed line
    // with 50, while +50 stays straight. NT parameters are kept as given.
    if (net.type == kStraightLine && c.f[0] <= 0) {
        net.type = kCrossedLine;
        net.param[0] = -c.f[0];
    }
    s.networks.push_back(net);
    return CardEffect::kNext;
}

CardEffect card_xq(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    if (c.i[0] == 0) {
        // RP has already asked for its own execution, so a plain XQ after it would repeat the
        // work.
        if (s.last_card_group == kGroupPattern) return CardEffect::kNext;
        // With one frequency NE and NH execute at once, leaving nothing for XQ; with several they
        // only store their request, and this card starts the sweep.
        if (s.frequency_count == 1 && s.last_card_group >= kGroupNearField) return CardEffect::kNext;
        // After a load card (3) the group becomes 7; after NE with several frequencies (8) it
        // becomes 11.
        s.last_card_group = s.last_card_group <= kGroupExecute ? kGroupExecute : kGroupExecuteAfterFields;
        return CardEffect::kExecute;
    }
    // A standard pattern: a theta cut in the XZ plane (2: YZ plane, 3: both).
    s.pattern_mode = 0;
    s.pattern_range = 0;
    s.pattern_axis_gain = s.pattern_normalisation = s.pattern_power_gain = s.pattern_averaging = 0;
    // 91 angles in steps of 1 degree run theta from 0 to 90.
    s.pattern_theta_count = 91;
    s.pattern_phi_count = 1;
    s.pattern_theta_start = 0;
    s.pattern_phi_start = 0;
    s.pattern_theta_step = 1.0;
    s.pattern_phi_step = 0;
    if (c.i[0] == 2) s.pattern_phi_start = 90;
    // Two phi values 90 degrees apart, starting at 0, give both cuts in one execution.
    if (c.i[0] == 3) {
        s.pattern_phi_count = 2;
        s.pattern_phi_step = 90;
    }
    return CardEffect::kExecute;
}

CardEffect card_gd(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    // Overwrites the same four values that GN can set, but leaves restart_stage unchanged.
    s.medium2_epsr = c.f[0];
    s.medium2_sigma = c.f[1];
    s.medium2_distance = c.f[2];
    s.medium2_depth = c.f[3];
    s.last_card_group = kGroupSecondMedium;
    return CardEffect::kNext;
}

CardEffect card_rp(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    check_card_count(state, c, "POINT COUNT", point_count(c, 1, 2), state.limits.max_pattern_points);
    s.pattern_mode = c.i[0];
    s.pattern_theta_count = c.i[1] == 0 ? 1 : c.i[1];
    s.pattern_phi_count = c.i[2] == 0 ? 1 : c.i[2];
    const int xnda = c.i[3];  // decimal digits: axis gain, normalisation, power gain, averaging
    // For 1510 the four digits give axis gain 1, normalisation 5, power gain 1 and averaging 0.
    // The first and third are reduced to on or off; the other two keep their digit.
    s.pattern_axis_gain = xnda / 1000 != 0 ? 1 : 0;
    s.pattern_normalisation = (xnda / 100) % 10;
    s.pattern_power_gain = (xnda / 10) % 10 != 0 ? 1 : 0;
    s.pattern_averaging = xnda % 10;
    // Averaging needs at least two angles in both directions and is not used with mode 1.
    if (s.pattern_theta_count < 2 || s.pattern_phi_count < 2 || c.i[0] == 1) s.pattern_averaging = 0;
    s.pattern_theta_start = c.f[0];
    s.pattern_phi_start = c.f[1];
    s.pattern_theta_step = c.f[2];
    s.pattern_phi_step = c.f[3];
    s.pattern_range = c.f[4];
    s.pattern_gain_norm = c.f[5];
    s.last_card_group = kGroupPattern;
    return CardEffect::kExecute;
}

CardEffect card_pt(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    // A first segment of 0 turns the flag into -2 unless it is -1, so an all-blank card stores -2.
    // execute() sizes its receiving-pattern buffer only for flags of 2 or more.
    s.print_current_flag = (c.i[2] == 0 && c.i[0] != -1) ? -2 : c.i[0];
    s.print_current_tag = c.i[1];
    s.print_current_first = c.i[2];
    s.print_current_last = c.i[3] == 0 ? c.i[2] : c.i[3];
    return CardEffect::kNext;
}

CardEffect card_pq(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    // Same rule as for currents in card_pt, kept in separate settings so that the two requests do
    // not disturb each other.
    s.print_charge_flag = (c.i[2] == 0 && c.i[0] != -1) ? -2 : c.i[0];
    s.print_charge_tag = c.i[1];
    s.print_charge_first = c.i[2];
    s.print_charge_last = c.i[3] == 0 ? c.i[2] : c.i[3];
    return CardEffect::kNext;
}

CardEffect card_kh(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    s.approximate_integration_distance = c.f[0];
    // The distance affects stages from 2 onward, so the next execution must not start later than
    // that.
    s.lower_restart_stage(2);
    s.last_card_group = kGroupFrequency;
    return CardEffect::kNext;
}

CardEffect card_ne_nh(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    check_card_count(state, c, "POINT COUNT", point_count(c, 1, 3), state.limits.max_near_field_points);
    s.near_field_magnetic = c.is("NH");
    // Must be read before last_card_group is set below, otherwise the first near-field card of a
    // sweep would also print the warning.
    if (s.last_card_group == kGroupNearField && s.frequency_count != 1) {
        state.print(
            "\n\n  WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ONE NEAR FIELD CARD CAN BE USED -\n  LAST "
            "CARD READ "
            "WILL BE USED");
    }
    s.near_field_kind = c.i[0];
    for (std::size_t k = 0; k < 3; ++k) s.near_counts[k] = c.i[k + 1];
    for (std::size_t k = 0; k < 6; ++k) s.near_params[k] = c.f[k];
    s.last_card_group = kGroupNearField;
    // In a sweep the request waits for a later XQ or RP, which is why a second card replaces the
    // first.
    return s.frequency_count == 1 ? CardEffect::kExecute : CardEffect::kNext;
}

CardEffect card_ek(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    // Only -1 switches the extended kernel off; a blank field reads as 0 and switches it on.
    s.extended_kernel = c.i[0] != -1 ? 1 : 0;
    s.lower_restart_stage(2);
    s.last_card_group = kGroupFrequency;
    return CardEffect::kNext;
}

CardEffect card_cp(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    if (enter_group(s, kGroupCoupling)) s.couplings.clear();
    s.coupling_index = 0;
    // One card holds up to two tag and segment pairs: 1, 5, 2, 9 adds (1, 5) and (2, 9). A zero in
    // the second field adds none, even if the second pair is filled in.
    if (c.i[1] != 0) {
        s.couplings.push_back({c.i[0], c.i[1]});
        if (c.i[3] != 0) s.couplings.push_back({c.i[2], c.i[3]});
    }
    return CardEffect::kNext;
}

CardEffect card_pl(RunState& state, const CommandCard& c) {
    RunSettings& s = state.settings;
    for (std::size_t k = 0; k < 4; ++k) s.plot_flags[k] = c.i[k];
    // The file is opened once, since mode "w" would erase earlier plot data; later PL cards only
    // change the flags.
    if (!state.plot_file) {
        const std::string name = state.deck_path + ".plt";
        state.plot_file.reset(std::fopen(name.c_str(), "w"));
        if (!state.plot_file) solver_perror(name.c_str());
    }
    return CardEffect::kNext;
}

}  // namespace qir2c::QIR2C_BUILD
