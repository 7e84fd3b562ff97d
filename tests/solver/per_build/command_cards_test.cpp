// What the command cards store: settings, tables, card groups and the restart stage,
// and which cards start an execution.
#include "solver/command_section.hpp"
#include "solver/geometry_section.hpp"
#include "solver/run_driver.hpp"
#include "solver_test_support.hpp"

namespace solver_test {
namespace {

// Runs short decks through the geometry and command sections and checks what the cards leave in
// RunSettings. Each Commands object puts its cards between this structure and an EN card, runs the
// deck in its constructor and then exposes the resulting settings. Tag 1 owns segments 1 to 4 and
// tag 2 segments 5 and 6, so a tag with a position in it must come out as one of these absolute
// numbers. The last test calls solver_main instead, because its deck holds two structures.
constexpr const char* kStructure = "GW 1 4 0 0 0 0 0 1 0.001\nGW 2 2 1 0 0 1 0 1 0.001\nGE 0\n";

// Runs the command cards of `commands` (EN appended) on a small structure.
struct Commands {
    // The appended EN ends the run with status 0, so a test's cards need no terminator of their
    // own. Tests that don't look at status rely on the settings alone.
    explicit Commands(const std::string& commands) : run(kStructure + commands + "EN\n") {
        status = run.run([](RunState& s) {
            // The geometry section has to come first: it consumes the cards up to GE and builds
            // the segments that tags on the command cards refer to.
            run_geometry_section(s);
            run_command_section(s);
        });
    }
    // Refers into run.state, so the result is valid only as long as the Commands object lives.
    const RunSettings& s() const { return run.state.settings; }
    StateRun run;
    int status = 0;
};

TEST(CommandCards, FrequencyCountZeroMeansOne) {
    Commands c("FR 0 0 0 0 14.2\n");
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.s().frequency_count, 1);
    EXPECT_EQ(static_cast<double>(c.s().frequency_mhz), 14.2);
    EXPECT_EQ(c.s().restart_stage, 1);
}

TEST(CommandCards, VoltageSourceDefaultsToOneVolt) {
    // The second source shows that the default is not limited to an exact zero: 1e-21 V also
    // becomes 1 V. Consecutive EX cards add to one table, and tag 2, position 2 is segment 4 + 2 =
    // 6.
    Commands c("EX 0 1 1\nEX 0 1 2 0 1e-21 0\nEX 0 2 2 0 2 -3\n");
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.s().voltage_source_count(), 3);
    EXPECT_EQ(c.s().voltage_sources[0].segment, 1);
    EXPECT_EQ(c.s().voltage_sources[0].voltage, complex(1, 0));
    EXPECT_EQ(c.s().voltage_sources[1].voltage, complex(1, 0));
    EXPECT_EQ(c.s().voltage_sources[2].segment, 6);
    EXPECT_EQ(c.s().voltage_sources[2].voltage, complex(2, -3));
    EXPECT_EQ(c.s().restart_stage, 1);  // the frequency stage still has to run
}

TEST(CommandCards, ExcitationDigitsAndIncidentWaves) {
    Commands impedance("EX 0 1 1 11 1 0 50\n");
    EXPECT_EQ(impedance.s().asymmetry_print, 1);
    EXPECT_EQ(impedance.s().impedance_print, 2);  // 1 with a normalisation becomes 2
    EXPECT_EQ(static_cast<double>(impedance.s().impedance_normalisation), 50.0);
    // An incident wave replaces the voltage source read just before it, so the source table ends
    // up empty. The integers 5 and 7 are the angle counts, and the second real, 20, is the
    // starting phi.
    Commands wave("EX 0 1 1\nEX 1 5 7 0 10 20 30\n");
    EXPECT_EQ(wave.s().excitation_type, 1);
    EXPECT_EQ(wave.s().voltage_source_count(), 0);
    EXPECT_EQ(wave.s().receive_theta_count, 5);
    EXPECT_EQ(wave.s().receive_phi_count, 7);
    EXPECT_EQ(static_cast<double>(wave.s().receive_phi_start), 20.0);
    EXPECT_EQ(static_cast<double>(wave.s().excitation_params[2]), 30.0);
    // Slope sources have a table of their own. A zero real part alone doesn't bring in the default
    // voltage: 0 + 1j is kept as given.
    Commands slope("EX 5 2 1 0 0 1\n");
    ASSERT_EQ(slope.s().slope_source_count(), 1);
    EXPECT_EQ(slope.s().slope_sources[0].segment, 5);
    EXPECT_EQ(slope.s().slope_sources[0].voltage, complex(0, 1));
}

// Consecutive LD cards form one group and add to the table. Once another card, here FR, has come
// between, the next LD first empties the table, so the two earlier loads are gone in the first two
// decks, while the third deck keeps both of its loads.
TEST(CommandCards, LoadGroupsReplaceTheTable) {
    Commands c("LD 0 1 1 2 50\nLD 5 1 3 0 5.8e7\nFR 0 1 0 0 10\nLD -1\n");
    EXPECT_EQ(c.s().load_count(), 0);  // -1 after another group clears and adds none
    Commands later("LD 0 1 1 2 50\nLD 5 1 3 0 5.8e7\nFR 0 1 0 0 10\nLD 4 2 1 0 10 20\n");
    ASSERT_EQ(later.s().load_count(), 1);
    EXPECT_EQ(later.s().loads[0].type, 4);
    EXPECT_EQ(later.s().loads[0].last, 1);  // no last segment: the first
    EXPECT_EQ(static_cast<double>(later.s().loads[0].inductance), 20.0);
    EXPECT_EQ(later.s().restart_stage, 1);
    Commands kept("FR 0 1 0 0 10\nLD 0 1 1 2 50\nLD 5 1 3 0 5.8e7\n");
    EXPECT_EQ(kept.s().load_count(), 2);
    EXPECT_EQ(kept.s().restart_stage, 1);
}

TEST(CommandCards, NetworksAndCrossedLines) {
    // NT and TL cards fill the same table. A negative impedance marks a crossed line and is stored
    // without its sign, so -75 becomes 75; an impedance of 0 is taken as crossed too.
    Commands c("NT 1 1 1 3 0 0.02 0 0 0.02 0\nTL 1 2 2 1 -75 1\nTL 0 1 0 5 0\n");
    ASSERT_EQ(c.s().network_count(), 3);
    EXPECT_EQ(c.s().networks[0].type, kTwoPort);
    EXPECT_EQ(c.s().networks[1].type, kCrossedLine);
    EXPECT_EQ(c.s().networks[1].segment1, 2);
    EXPECT_EQ(c.s().networks[1].segment2, 5);
    EXPECT_EQ(static_cast<double>(c.s().networks[1].param[0]), 75.0);
    EXPECT_EQ(c.s().networks[2].type, kCrossedLine);
    EXPECT_EQ(static_cast<double>(c.s().networks[2].param[0]), 0.0);
    Commands straight("TL 1 1 1 4 50 2\nNT 0 -1\n");
    EXPECT_EQ(straight.s().network_count(), 1);  // -1 continues the group and adds nothing
    EXPECT_EQ(straight.s().networks[0].type, kStraightLine);
}

TEST(CommandCards, GroundCards) {
    // The meaning of the later reals depends on the radial count. With no radials the sixth real,
    // 2, is the depth of the second medium; with 16 radials, as in the next deck, the third real
    // is the screen length.
    Commands ground("GN 1 0 0 0 13 0.005 4 0.001 10 2\n");
    EXPECT_EQ(ground.s().ground_kind, 2);
    EXPECT_EQ(static_cast<double>(ground.s().ground_epsr), 13.0);
    EXPECT_EQ(static_cast<double>(ground.s().medium2_depth), 2.0);
    EXPECT_EQ(ground.s().restart_stage, 1);
    Commands radials("GN 0 16 0 0 13 0.005 5 0.002\n");
    EXPECT_EQ(radials.s().radial_count, 16);
    EXPECT_EQ(static_cast<double>(radials.s().screen_length), 5.0);
    // Types other than perfect and Sommerfeld are the reflection-coefficient ground.
    for (const char* card : {"GN 3 0 0 0 13 0.005\n", "GN 9 0 0 0 13 0.005\n", "GN -4 0 0 0 13 0.005\n"}) {
        // Only -1 selects free space; another negative type such as -4 still gives a ground.
        Commands other(card);
        EXPECT_EQ(other.s().ground_kind, 2) << card;
        EXPECT_EQ(other.s().ground_type, 0) << card;
    }
    Commands sommerfeld("GN 2 0 0 0 13 0.005\n");
    EXPECT_EQ(sommerfeld.s().ground_type, 2);
    Commands other_screen("GN 3 16 0 0 13 0.005 5 0.002\n");
    EXPECT_EQ(other_screen.s().radial_count, 16);  // a screen goes with this ground
    EXPECT_EQ(static_cast<double>(other_screen.s().screen_wire_radius), 0.002);
    // The second card must undo the first completely: the kind returns to 1 and the type to 0,
    // leaving nothing of the perfect ground.
    Commands free_space("GN 1 0 0 0 13 0.005\nGN -1\n");
    EXPECT_EQ(free_space.s().ground_kind, 1);
    EXPECT_EQ(free_space.s().ground_type, 0);
    // GD sets the second medium by itself, with no GN card before it.
    Commands second("GD 0 0 0 0 10 0.01 5 1\n");
    EXPECT_EQ(static_cast<double>(second.s().medium2_epsr), 10.0);
    EXPECT_EQ(second.s().last_card_group, 9);
}

TEST(CommandCards, PatternDigits) {
    // The fourth integer is split into decimal digits: 1001 gives axis gain 1, normalisation 0,
    // power gain 0 and averaging 1.
    Commands c("RP 0 37 73 1001 0 0 5 5 0 3\n");
    EXPECT_EQ(c.s().pattern_axis_gain, 1);
    EXPECT_EQ(c.s().pattern_normalisation, 0);
    EXPECT_EQ(c.s().pattern_power_gain, 0);
    EXPECT_EQ(c.s().pattern_averaging, 1);
    EXPECT_EQ(static_cast<double>(c.s().pattern_gain_norm), 3.0);
    // The last digit asks for averaging, but with a single theta the request is dropped.
    Commands one_theta("RP 0 1 73 1001\n");
    EXPECT_EQ(one_theta.s().pattern_averaging, 0);
    // A theta count of 0 becomes 1. The leading zero doesn't make the number octal: 0521 gives
    // normalisation 5, and its 2 is stored as power gain 1.
    Commands digits("RP 0 0 0 0521\n");
    EXPECT_EQ(digits.s().pattern_theta_count, 1);
    EXPECT_EQ(digits.s().pattern_normalisation, 5);
    EXPECT_EQ(digits.s().pattern_power_gain, 1);
}

TEST(CommandCards, StandardPatternOfXq) {
    // XQ 3 asks for two cuts, 90 degrees apart in phi, with 91 thetas each; XQ 2 asks for the cut
    // that starts at phi = 90.
    Commands c("XQ 3\n");
    EXPECT_EQ(c.s().pattern_theta_count, 91);
    EXPECT_EQ(c.s().pattern_phi_count, 2);
    EXPECT_EQ(static_cast<double>(c.s().pattern_phi_step), 90.0);
    EXPECT_EQ(c.s().last_card_group, 1);  // XQ with a pattern leaves the group
    Commands yz("XQ 2\n");
    EXPECT_EQ(static_cast<double>(yz.s().pattern_phi_start), 90.0);
}

TEST(CommandCards, PrintFlags) {
    // All zeros give -2, the value a new structure also starts with, while an explicit -1 is kept
    // as -1.
    Commands zeros("PT 0 0 0 0\nPQ 0 0 0 0\n");
    EXPECT_EQ(zeros.s().print_current_flag, -2);
    EXPECT_EQ(zeros.s().print_charge_flag, -2);
    Commands off("PT -1\nPQ -1\n");
    EXPECT_EQ(off.s().print_current_flag, -1);
    EXPECT_EQ(off.s().print_charge_flag, -1);
    // A last segment of 0 means the first one, so the range here is segment 2 alone.
    Commands range("PT 2 1 2 0\n");
    EXPECT_EQ(range.s().print_current_flag, 2);
    EXPECT_EQ(range.s().print_current_last, 2);
}

TEST(CommandCards, CouplingPairsAndKernelOptions) {
    // KH and EK end the CP group, so the final CP clears the three points collected before it and
    // leaves only segment 2.
    Commands c("CP 1 1 1 4\nCP 2 1 0 0\nKH 0 0 0 0 0.2\nEK 0\nCP 1 2\n");
    ASSERT_EQ(c.s().coupling_count(), 1);  // a new CP group starts afresh
    EXPECT_EQ(c.s().couplings[0].segment, 2);
    EXPECT_EQ(c.s().extended_kernel, 1);
    EXPECT_EQ(static_cast<double>(c.s().approximate_integration_distance), 0.2);
    // A card names up to two points, and a zero second pair adds none: 2 + 1 = 3.
    Commands pairs("CP 1 1 1 4\nCP 2 1 0 0\nEK -1\n");
    EXPECT_EQ(pairs.s().coupling_count(), 3);
    EXPECT_EQ(pairs.s().extended_kernel, 0);
}

// Executions size the per-frequency buffer and start the sweep at its first frequency.
TEST(CommandCards, ExecutionCards) {
    // Three frequencies give 12 entries, four for each.
    Commands executes("EX 0 1 1 1\nFR 0 3 0 0 10 1\nXQ\n");
    EXPECT_EQ(executes.s().normalisation_buffer.size(), 12u);
    EXPECT_EQ(executes.s().frequency_index, 1);
    EXPECT_EQ(executes.s().last_card_group, 7);
    Commands after_pattern("EX 0 1 1 1\nFR 0 2 0 0 10 1\nRP 0 1 1 0\nXQ\n");
    EXPECT_EQ(after_pattern.s().last_card_group, 10);  // XQ right after RP does nothing
    Commands after_near("FR 0 1 0 0 10\nNE 0 1 1 1\nXQ\n");
    EXPECT_EQ(after_near.s().last_card_group, 8);  // nor after NE with one frequency
    // With two frequencies the XQ after NE is not skipped: the group moves on to 11 instead of
    // staying at 8.
    Commands later("FR 0 2 0 0 10 1\nNE 0 1 1 1\nXQ\n");
    EXPECT_EQ(later.s().last_card_group, 11);
    // Asking for normalised impedances and setting a sweep is not enough; without an execution
    // card the buffer stays empty.
    Commands idle("EX 0 1 1 1\nFR 0 3 0 0 10 1\nLD 0 1 1 1 50\n");
    EXPECT_TRUE(idle.s().normalisation_buffer.empty());
}

TEST(CommandCards, SecondNearFieldCardOfASweepReplacesTheFirst) {
    // There is one set of near-field settings, so NH overwrites the field kind, the counts and the
    // parameters that NE stored.
    Commands c("FR 0 5 0 0 10 1\nNE 0 1 1 1 1 2 3\nNH 0 2 2 2 4 5 6\n");
    EXPECT_TRUE(c.s().near_field_magnetic);
    EXPECT_EQ(c.s().near_counts, (std::array<int, 3>{2, 2, 2}));
    EXPECT_EQ(static_cast<double>(c.s().near_params[0]), 4.0);
    const std::string listing = c.run.listing();
    // Searching onwards from the echo of the third card proves that the warning belongs to NH and
    // not to the NE card before it.
    const auto echo = listing.find("\n  DATA CARD No:   3 NH");
    ASSERT_NE(echo, std::string::npos);
    EXPECT_NE(
        listing.find("\n\n  WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ONE NEAR FIELD CARD CAN BE USED -\n"
                     "  LAST CARD READ WILL BE USED",
                     echo),
        std::string::npos);
}

TEST(CommandCards, EnWritesTheRunTimeAndEndsNormally) {
    Commands c("");
    EXPECT_EQ(c.status, 0);
    const std::string listing = c.run.listing();
    // The geometry cards are not counted, so EN is data card 1 here.
    EXPECT_NE(listing.find("\n  DATA CARD No:   1 EN   0     0     0     0  0.00000E+00"), std::string::npos);
    EXPECT_NE(listing.find("\n\n  TOTAL RUN TIME: "), std::string::npos);
    // The run time differs from run to run, so only the text around the figure is checked.
    EXPECT_EQ(listing.substr(listing.size() - 6), " msec\n");
}

TEST(CommandCards, NextStructureKeepsOnlyTheCarriedSettings) {
    // The first structure has no execution card, so nothing is solved before NX. Its cards set
    // both kinds of value: those that must survive and those that must return to their defaults.
    StateRun run(std::string(kStructure) +
                 "FR 1 3 0 0 10 2\nLD 0 1 1 1 50\nPT 2 1 1 1\nEX 1 4 5 0 10 20\nNX\nGW 1 1 0 0 0 0 0 1 "
                 "0.001\nGE 0\nEN\n");
    ASSERT_EQ(run.run(solver_main), 0);
    const RunSettings& s = run.state.settings;
    // One FR card shows both outcomes: its step kind and step survive NX, while its frequency
    // count falls from 3 back to 1. PT likewise keeps its tag but loses its flag.
    EXPECT_EQ(s.frequency_step_kind, 1);
    EXPECT_EQ(static_cast<double>(s.frequency_step), 2.0);
    EXPECT_EQ(s.print_current_tag, 1);
    EXPECT_EQ(s.receive_theta_count, 4);
    EXPECT_EQ(s.frequency_count, 1);
    EXPECT_EQ(s.load_count(), 0);
    EXPECT_EQ(s.print_current_flag, -2);
    EXPECT_EQ(s.excitation_type, 0);
    // The new geometry replaces the six segments of the first structure instead of adding to them.
    EXPECT_EQ(run.state.geometry.n, 1);
}

}  // namespace
}  // namespace solver_test
