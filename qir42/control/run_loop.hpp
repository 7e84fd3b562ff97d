// The main program's loop: structure by structure, the geometry section, the defaults,
// then command cards one by one, each stored (command_cards.hpp) or executed: frequency
// set-up, ground, loading, fill and factor, and per excitation the currents and the
// printed tables. The numerical routines are reached through neighbour_services only.
#pragma once

#include <string>

#include "qir42/control/neighbours.hpp"
#include "qir42/control/run_state.hpp"
#include "qir42/input/card_reader.hpp"

namespace qir42 {

// Title box of a structure; clears the kept-comment count.
void qirttl();
// Per-structure defaults.
void cdeflt(run_state& s);
// The one- or two-line echo of a command card.
void echo_card(int cardcount, const command_card& c);
// CPU seconds used by the process so far.
double cpu_seconds();

class command_loop {
  public:
    explicit command_loop(neighbour_services& services) : svc_(services) {}

    // Runs every structure of the deck on unit 2; ends only through the stop of EN (or
    // the end of the deck) or of a fault.
    [[noreturn]] void run_structures();

    run_state& state() { return s_; }

  private:
    enum class entry { new_frequency, arrays, excitation };
    enum class after_excitation { next_card, end_of_frequency, next_frequency };

    void start_structure();
    bool do_card(const command_card& c);  // false at NX
    void execute_by_level();
    void execute(entry e);
    bool set_up_frequency();  // steps of one frequency up to fill and factor
    void allocate_frequency_arrays();
    void fill_and_factor();
    after_excitation excitation_loop();
    bool advance_frequency();
    void end_sweep();
    void near_fields();
    [[noreturn]] void end_run();
    void next_structure();

    neighbour_services& svc_;
    run_state s_;
    std::string wg_name_;
    int fourth_part_ = 1;  // offset of the fourth matrix part beside a Green's function file
};

}  // namespace qir42
