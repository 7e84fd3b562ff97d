/*
 * Turns deck text into an exit status and a listing, then picks numbers out of that listing for
 * tests to compare. The geometry section and the command loop work on one shared RunState: cards
 * change its settings until one asks for execution, and the sweep then calls back into the stages.
 * Loads and ground must be in state.solution before the fill, which reads both. The text helpers
 * need only the finished listing.
 */
#pragma once
// Test driver for the solution stages: a plain reference fill of wire structures (no
// symmetry, no patches) through the fill stripe's segment pair field and TRIO, resistive
// loads, free space / perfect / reflection-coefficient ground, and a command-card loop
// that runs each execution through run_sweep with these stages. Small decks written at
// frequencies near 299.79 MHz keep the matrices tiny.

#include <string>

#include "solver/basis_functions.hpp"
#include "solver/card_reader.hpp"
#include "solver/command_cards.hpp"
#include "solver/excitation.hpp"
#include "solver/fill_stripe.hpp"
#include "solver/frequency_jobs.hpp"
#include "solver/geometry_section.hpp"
#include "solver/lu_factor.hpp"
#include "solver/math.hpp"
#include "solver_test_support.hpp"

namespace solver_test {

class ReferenceStages : public FrequencyStages {
public:
    // Nothing to prepare: fill_and_factor sizes and clears the matrix itself.
    void set_up_matrix(RunState&) const override {}

    // Resistances of LD cards (types 0 and 4) spread as ohms per segment.
    void load_structure(RunState& state) const override {
        const GeometryStore& g = state.geometry;
        auto& zl = state.solution.segment_load_impedance;
        // Starts from zero because the loop below adds, so several cards on one segment sum but
        // repeated calls do not.
        zl.assign(static_cast<std::size_t>(g.n), complex(0, 0));
        for (const LoadEntry& ld : state.settings.loads) {
            int count = 0;
            for (int i = 0; i < g.n; ++i) {
                if (ld.tag != 0 && g.itag[static_cast<std::size_t>(i)] != ld.tag) continue;
                ++count;
                // Tag 0 counts over the whole structure, any other tag only over its own segments.
                // With 9 segments of tag 1 before tag 2, the third segment of tag 2 is position 3
                // under tag 2 but 12 under tag 0.
                const int pos = ld.tag == 0 ? i + 1 : count;
                if (ld.first != 0 && (pos < ld.first || pos > ld.last)) continue;
                zl[static_cast<std::size_t>(i)] += ld.resistance / g.si[static_cast<std::size_t>(i)];
            }
        }
    }

    void set_up_ground(RunState& state) const override {
        const RunSettings& s = state.settings;
        FieldEnvironment& env = state.solution.environment;
        // Back to defaults first, so a ground impedance from an earlier setting cannot survive a
        // change to free space or perfect ground.
        env = FieldEnvironment{};
        env.approximate_integration_distance = s.approximate_integration_distance;
        env.extended_kernel = s.extended_kernel;
        env.ground_kind = s.ground_kind;
        env.ground_type = s.ground_type;
        if (s.ground_kind == 2 && s.ground_type != 1) {
            // Complex relative permittivity, with conduction as the negative imaginary part: 13
            // and 0.005 S/m at a wavelength of 1 m give about 13 - 0.3j. The impedance ratio is
            // the root of its inverse.
            const complex epsc(s.ground_epsr, -real(59.96) * s.wavelength * s.ground_sigma);
            env.ground_zrati = csqrt(real(1) / epsc);
        }
    }

    void fill_and_factor(RunState& state) const override {
        const GeometryStore& g = state.geometry;
        const std::size_t neq = static_cast<std::size_t>(g.n);
        FactoredMatrix& f = state.solution.factored;
        f.matrix.assign(neq * neq, complex(0, 0));
        f.pivots.assign(neq, 0);
        // One section with a 1 by 1 unit transform stands for a structure without symmetry.
        f.nop = 1;
        f.transform = {complex(1)};
        WireGeometry view;
        view.n = view.np = g.n;
        view.x = g.x;
        view.y = g.y;
        view.z = g.z;
        view.si = g.si;
        view.bi = g.bi;
        view.cab = g.cab;
        view.sab = g.sab;
        view.salp = g.salp;
        view.icon1 = g.icon1;
        view.icon2 = g.icon2;
        const auto& zl = state.solution.segment_load_impedance;
        // j is the source segment, counted from 1, and i the observation segment, counted from 0;
        // hence the j - 1 below.
        for (int j = 1; j <= g.n; ++j) {
            const SourceSegment src = source_segment_of(state, j);
            TRIO(state, j);
            const BasisSet basis = state.basis;
            for (int i = 0; i < g.n; ++i) {
                const FillRecord r =
                    segment_pair_field(src, j - 1, view, i, state.solution.environment, state.listing.get());
                // Each basis function reaching segment j adds its constant, sine and cosine parts
                // to its own unknown k. It may span several segments, so the entry is a sum over
                // j.
                for (int e = 0; e < basis.count; ++e) {
                    const std::size_t k = static_cast<std::size_t>(basis.segment[e] - 1);
                    complex v = basis.const_coef[e] * r.et_const + basis.sin_coef[e] * r.et_sin +
                                basis.cos_coef[e] * r.et_cos;
                    // The load's voltage drop uses the current at the segment centre, where the
                    // sine part is zero and the cosine is one. It acts only where source and
                    // observer coincide.
                    if (i == j - 1 && !zl.empty()) v -= zl[static_cast<std::size_t>(i)] * (basis.const_coef[e] + basis.cos_coef[e]);
                    // The unknown varies fastest: with 9 segments, k = 2 and i = 3 land at 2 + 3 *
                    // 9 = 29.
                    f.matrix[k + static_cast<std::size_t>(i) * neq] += v;
                }
            }
        }
        lu_factor(g.n, f.matrix.data(), f.pivots.data(), g.n, state.listing.get());
        // A network solution belongs to the factors it was made with, so new factors invalidate
        // it; the next execution takes its starting stage from restart_stage.
        state.settings.network_solution_valid = false;
        state.settings.restart_stage = 3;
    }
};

// The command section with each execution run through run_sweep.
inline void run_commands(RunState& state, const FrequencyStages& stages) {
    RunSettings& s = state.settings;
    s.reset_for_structure();
    for (;;) {
        const CommandCard c = read_command_card(state);
        CardEffect effect = CardEffect::kNext;
        // The loop has no exit of its own; EN ends the run through stop.
        if (c.is("EN")) state.stop(0);
        if (c.is("FR")) effect = card_fr(state, c);
        else if (c.is("LD")) effect = card_ld(state, c);
        else if (c.is("GN")) effect = card_gn(state, c);
        else if (c.is("EX")) effect = card_ex(state, c);
        else if (c.is("NT") || c.is("TL")) effect = card_nt_tl(state, c);
        else if (c.is("XQ")) effect = card_xq(state, c);
        else if (c.is("RP")) effect = card_rp(state, c);
        else if (c.is("PT")) effect = card_pt(state, c);
        else if (c.is("PQ")) effect = card_pq(state, c);
        else if (c.is("KH")) effect = card_kh(state, c);
        else if (c.is("EK")) effect = card_ek(state, c);
        else if (c.is("NE") || c.is("NH")) effect = card_ne_nh(state, c);
        else if (c.is("CP")) effect = card_cp(state, c);
        else if (c.is("GD")) effect = card_gd(state, c);
        // Cards matching no branch keep kNext and are passed over here.
        if (effect != CardEffect::kExecute) continue;
        // One buffer serves both uses, so it takes the larger size: 10 frequencies need 40
        // entries, a 7 by 12 receiving grid 84, together 84.
        std::size_t entries = 0;
        if (s.impedance_print != 0) entries = 4 * static_cast<std::size_t>(s.frequency_count);
        if (s.print_current_flag >= 2)
            entries = std::max(entries, static_cast<std::size_t>(s.receive_theta_count * s.receive_phi_count));
        if (entries > 0) s.normalisation_buffer.assign(entries, 0);
        int stage = s.restart_stage;
        if (stage == 5 && (c.is("XQ") || c.is("RP"))) stage = 6;
        // A start from stage 1 begins the frequency loop again at its first step.
        if (stage == 1) s.frequency_index = 1;
        run_sweep(state, stage, stages);
    }
}

struct SweepRun {
    int status = 0;
    std::string listing;
};

// Runs a deck without comment cards (geometry and commands) with the reference stages and `jobs` frequency jobs.
inline SweepRun run_reference_deck(const std::string& deck_text, long jobs = 1) {
    StateRun run(deck_text);
    run.state.settings.job_count = jobs;
    const ReferenceStages stages;
    SweepRun out;
    out.status = run.run([&](RunState& st) {
        run_geometry_section(st);
        run_commands(st, stages);
    });
    out.listing = run.listing();
    return out;
}

// The number after `label` at its n-th occurrence (0-based) in the listing, or NaN.
inline double number_after(const std::string& text, const std::string& label, int occurrence = 0) {
    std::size_t at = 0;
    for (int k = 0; k <= occurrence; ++k) {
        // Later searches start one past the previous match, or the same label would be found
        // again.
        at = text.find(label, k == 0 ? 0 : at + 1);
        if (at == std::string::npos) return std::nan("");
    }
    // strtod skips leading blanks and stops at the first character that is no part of the number;
    // text without a number gives 0, not NaN.
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Fields of the first row after a section heading (whitespace separated).
inline std::vector<double> row_after(const std::string& text, const std::string& heading, int skip_lines) {
    std::size_t at = text.find(heading);
    std::vector<double> values;
    if (at == std::string::npos) return values;
    // The first pass ends the heading's line and each further one skips a line, so skip_lines 4
    // reads the fifth line below the heading.
    for (int k = 0; k <= skip_lines; ++k) at = text.find('\n', at + 1);
    const std::size_t end = text.find('\n', at + 1);
    std::stringstream row(text.substr(at + 1, end - at - 1));
    // A word such as LINEAR becomes 0 instead of being dropped, so later fields keep their column
    // index.
    for (std::string field; row >> field;) values.push_back(std::strtod(field.c_str(), nullptr));
    return values;
}

}  // namespace solver_test
