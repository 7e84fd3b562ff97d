#pragma once
// Test driver for the solution stages: the command-card loop with each execution run
// through run_sweep (the real loading, ground and fill stages), for decks without comment
// cards, and small readers of listing values.

#include <cmath>
#include <string>

#include "solver/card_reader.hpp"
#include "solver/command_cards.hpp"
#include "solver/frequency_jobs.hpp"
#include "solver/geometry_section.hpp"
#include "solver_test_support.hpp"

namespace solver_test {

// The command section with each execution run through run_sweep; returns after NX.
inline void run_commands(RunState& state, const FrequencyStages& stages) {
    RunSettings& s = state.settings;
    s.reset_for_structure();
    for (;;) {
        const CommandCard c = read_command_card(state);
        CardEffect effect = CardEffect::kNext;
        if (c.is("EN")) state.stop(0);
        if (c.is("NX")) return;
        if (c.is("FR"))
            effect = card_fr(state, c);
        else if (c.is("LD"))
            effect = card_ld(state, c);
        else if (c.is("GN"))
            effect = card_gn(state, c);
        else if (c.is("EX"))
            effect = card_ex(state, c);
        else if (c.is("NT") || c.is("TL"))
            effect = card_nt_tl(state, c);
        else if (c.is("XQ"))
            effect = card_xq(state, c);
        else if (c.is("RP"))
            effect = card_rp(state, c);
        else if (c.is("PT"))
            effect = card_pt(state, c);
        else if (c.is("PQ"))
            effect = card_pq(state, c);
        else if (c.is("KH"))
            effect = card_kh(state, c);
        else if (c.is("EK"))
            effect = card_ek(state, c);
        else if (c.is("NE") || c.is("NH"))
            effect = card_ne_nh(state, c);
        else if (c.is("CP"))
            effect = card_cp(state, c);
        else if (c.is("GD"))
            effect = card_gd(state, c);
        if (effect != CardEffect::kExecute) continue;
        std::size_t entries = 0;
        if (s.impedance_print != 0) entries = 4 * static_cast<std::size_t>(s.frequency_count);
        if (s.print_current_flag >= 2)
            entries =
                std::max(entries, static_cast<std::size_t>(s.receive_theta_count * s.receive_phi_count));
        if (entries > 0) s.normalisation_buffer.assign(entries, 0);
        int stage = s.restart_stage;
        if (stage == 5 && (c.is("XQ") || c.is("RP"))) stage = 6;
        if (stage == 1) s.frequency_index = 1;
        run_sweep(state, stage, stages);
    }
}

// The listing with the figures of MATRIX TIMING masked.
inline std::string without_timings(const std::string& listing) {
    std::string out;
    std::stringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (line.find("FILL=") != std::string::npos && line.find("msec") != std::string::npos)
            line = "<timing>";
        out += line + "\n";
    }
    return out;
}

struct SweepRun {
    int status = 0;
    std::string listing;
};

// Runs a deck without comment cards (geometry and commands) with `jobs` frequency jobs.
inline SweepRun run_reference_deck(const std::string& deck_text, long jobs = 1) {
    StateRun run(deck_text);
    run.state.settings.job_count = jobs;
    const FrequencyStages& stages = standard_frequency_stages();
    SweepRun out;
    out.status = run.run([&](RunState& st) {
        for (;;) {
            st.release_structure();
            st.section = GeometrySection{};
            run_geometry_section(st);
            run_commands(st, stages);
        }
    });
    out.listing = run.listing();
    return out;
}

// The number after `label` at its n-th occurrence (0-based) in the listing, or NaN.
inline double number_after(const std::string& text, const std::string& label, int occurrence = 0) {
    std::size_t at = 0;
    for (int k = 0; k <= occurrence; ++k) {
        at = text.find(label, k == 0 ? 0 : at + 1);
        if (at == std::string::npos) return std::nan("");
    }
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Fields of the first row after a section heading (whitespace separated).
inline std::vector<double> row_after(const std::string& text, const std::string& heading, int skip_lines) {
    std::size_t at = text.find(heading);
    std::vector<double> values;
    if (at == std::string::npos) return values;
    for (int k = 0; k <= skip_lines; ++k) at = text.find('\n', at + 1);
    const std::size_t end = text.find('\n', at + 1);
    std::stringstream row(text.substr(at + 1, end - at - 1));
    for (std::string field; row >> field;) values.push_back(std::strtod(field.c_str(), nullptr));
    return values;
}

}  // namespace solver_test
