// The command-card loop: each card is read, numbered and echoed, then handled; an
// execution card runs the frequency loop with the settings as they stand.
#include "solver/command_section.hpp"

#include <algorithm>
#include <chrono>

#include "solver/command_cards.hpp"
#include "solver/frequency_loop.hpp"
#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

void echo_card(RunState& state, const CommandCard& c) {
    state.print("\n  DATA CARD No: %3d %s %3d %5d %5d %5d %12.5E %12.5E %12.5E %12.5E %12.5E %12.5E",
                ++state.settings.command_card_number, c.mnemonic, c.i[0], c.i[1], c.i[2], c.i[3], pd(c.f[0]),
                pd(c.f[1]), pd(c.f[2]), pd(c.f[3]), pd(c.f[4]), pd(c.f[5]));
}

// Sizes the per-frequency buffer, works out the stage to start from and runs the loop.
void execute(RunState& state, const CommandCard& card) {
    RunSettings& s = state.settings;
    std::int64_t entries = 0;
    if (s.impedance_print != 0) entries = 4 * static_cast<std::int64_t>(s.frequency_count);
    if (s.print_current_flag >= 2) {
        entries = std::max(entries, static_cast<std::int64_t>(s.receive_theta_count) *
                                        static_cast<std::int64_t>(s.receive_phi_count));
    }
    if (entries > 0) {
        state.check_buffer_entries(entries);
        s.normalisation_buffer.assign(static_cast<std::size_t>(entries), 0);
    }
    int stage = s.restart_stage;
    if (stage == 5 && (card.is("XQ") || card.is("RP"))) stage = 6;
    // Stage 1 starts the sweep at its first frequency; the frequency loop sets up the
    // matrix blocks and saves the geometry for it.
    if (stage == 1) s.frequency_index = 1;
    run_frequency_loop(state, stage);
}

[[noreturn]] void end_run(RunState& state) {
    const auto elapsed = std::chrono::steady_clock::now() - state.start_time;
    const auto msec = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    state.print("\n\n  TOTAL RUN TIME: %d msec\n", static_cast<int>(msec));
    state.stop(0);
}

struct CommandHandler {
    const char* mnemonic;
    CardEffect (*handle)(RunState&, const CommandCard&);
};

// Searched in this order; NX, EN and WG are handled by the loop itself.
constexpr CommandHandler kCommandCards[] = {
    {"FR", card_fr},    {"LD", card_ld}, {"GN", card_gn},    {"EX", card_ex},    {"NT", card_nt_tl},
    {"TL", card_nt_tl}, {"XQ", card_xq}, {"GD", card_gd},    {"RP", card_rp},    {"NX", nullptr},
    {"PT", card_pt},    {"KH", card_kh}, {"NE", card_ne_nh}, {"NH", card_ne_nh}, {"PQ", card_pq},
    {"EK", card_ek},    {"CP", card_cp}, {"PL", card_pl},    {"EN", nullptr},    {"WG", nullptr},
};

}  // namespace

void run_command_section(RunState& state) {
    state.settings.reset_for_structure();
    for (;;) {
        const CommandCard card = read_command_card(state);
        echo_card(state, card);
        const CommandHandler* handler = nullptr;
        for (const CommandHandler& h : kCommandCards) {
            if (card.is(h.mnemonic)) {
                handler = &h;
                break;
            }
        }
        if (handler == nullptr) {
            state.print("\n\n  FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION");
            state.stop(-1);
        }
        if (card.is("NX")) return;
        if (card.is("EN")) end_run(state);
        if (card.is("WG")) solver_exit(kExitNgfNotSupported);
        if (handler->handle(state, card) == CardEffect::kExecute) execute(state, card);
    }
}

}  // namespace qir2c::QIR2C_BUILD
