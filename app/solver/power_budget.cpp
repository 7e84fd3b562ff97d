/*
 * Lists where the input power of a solution goes, and gathers port admittances over several
 * solutions to find the largest possible coupling between each pair of ports. A coupling request
 * advances by one port per call, and only when the single voltage source sits on the port that is
 * next in the request's order. The admittances and the port counter live in the run state between
 * calls; the table is computed and printed by the call that completes the last port. Both parts
 * read results of a finished solution, so they belong after the solve.
 */
#include "solver/power_budget.hpp"

#include "solver/excitation.hpp"
#include "solver/math.hpp"
#include "solver/segment_lookup.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Works on a complete set of admittances. Each port's mutual values form a row of c - 1 entries
// without the diagonal, so a column beyond the diagonal moves down by one. With three ports the
// pair 0 and 2 is found at 0 * 2 + 2 - 1 = 1 and at 2 * 2 + 0 = 4; the mean of both evens out
// their numerical asymmetry.
void isolation_table(RunState& state, const std::vector<int>& segments) {
    const RunSettings& s = state.settings;
    const SolutionWork& sol = state.solution.work;
    state.print(
        "\n\n\n                        ----------- ISOLATION DATA -----------\n\n ------- COUPLING BETWEEN "
        "------     "
        "MAXIMUM     ---------- FOR MAXIMUM COUPLING ----------\n            SEG              SEG    "
        "COUPLING  LOAD "
        "IMPEDANCE (2ND SEG)         INPUT IMPEDANCE \n TAG  SEG   No:   TAG  SEG   No:      (DB)        "
        "REAL     "
        "IMAGINARY         REAL       IMAGINARY");
    const int c = s.coupling_count();
    const std::size_t cm1 = static_cast<std::size_t>(c - 1);
    for (int i = 0; i < c; ++i) {
        for (int j = i + 1; j < c; ++j) {
            const CouplingEntry& pi = s.couplings[static_cast<std::size_t>(i)];
            const CouplingEntry& pj = s.couplings[static_cast<std::size_t>(j)];
            const int si = segments[static_cast<std::size_t>(i)], sj = segments[static_cast<std::size_t>(j)];
            const complex y11 = sol.coupling_self_admittance[static_cast<std::size_t>(i)];
            const complex y22 = sol.coupling_self_admittance[static_cast<std::size_t>(j)];
            const complex y12 =
                real(0.5) * (sol.coupling_mutual_admittance[static_cast<std::size_t>(i) * cm1 +
                                                            static_cast<std::size_t>(j) - 1] +
                             sol.coupling_mutual_admittance[static_cast<std::size_t>(j) * cm1 +
                                                            static_cast<std::size_t>(i)]);
            const complex y12sq = y12 * y12;
            const real kappa = cabs(y12sq) / (2 * y11.real() * y22.real() - y12sq.real());
            // Written as a negation so that a value that is not a number is reported too. Beyond 1
            // the square root below would have no real value. Only this pair is dropped; the
            // others continue.
            if (!(kappa >= 0 && kappa <= 1)) {
                state.print(
                    "\n %4d %4d %5d   %4d %4d %5d  **ERROR** COUPLING IS NOT BETWEEN 0 AND 1. (= %12.5E)",
                    pi.tag, pi.segment, si, pj.tag, pj.segment, sj, pd(kappa));
                continue;
            }
            // The largest power ratio between the pair when both ends are matched. For kappa = 0.6
            // it is (1 - 0.8) / 0.6 = 0.333, or -4.77 dB. Below 0.01 the difference 1 - sqrt(1 -
            // kappa^2) would lose digits, so the first two terms of its series are used: kappa / 2
            // + kappa^3 / 8.
            const real g = kappa >= real(0.01) ? (1 - dsqrt(1 - kappa * kappa)) / kappa
                                               : real(0.5) * (kappa + real(0.25) * kappa * kappa * kappa);
            const complex u = g * std::conj(y12sq) / cabs(y12sq);
            const complex t = (real(1) - u) / (real(1) + u);
            // yl is the load on the second port that reaches this coupling, and yin is what the
            // first port then presents with that load in place.
            const complex yl = y22.real() * (real(1) + t) - y22;
            const complex zl = real(1) / yl;
            const complex yin = y11 - y12sq / (y22 + yl);
            const complex zin = real(1) / yin;
            const real db = g < real(1e-20) ? real(-999.99) : 10 * dlog10(g);
            state.print("\n %4d %4d %5d  %4d %4d %5d  %9.3f  %12.5E %12.5E  %12.5E %12.5E", pi.tag,
                        pi.segment, si, pj.tag, pj.segment, sj, pd(db), pd(zl.real()), pd(zl.imag()),
                        pd(zin.real()), pd(zin.imag()));
        }
    }
}

}  // namespace

void list_power_budget(RunState& state) {
    RunSettings& s = state.settings;
    const SolutionWork& sol = state.solution.work;
    // Only for these excitation types is the balance listed. With 1 W input, 0.1 W network loss
    // and 0.2 W structure loss, 0.7 W is radiated and the efficiency is 70 percent. The restart
    // stage is set in either case.
    if (s.excitation_type == 0 || s.excitation_type == 5) {
        const real radiated = (sol.input_power - sol.network_loss) - sol.structure_loss;
        state.print(
            "\n\n\n                               ---------- POWER BUDGET ---------\n                        "
            "       INPUT "
            "POWER   = %11.4E Watts\n                               RADIATED POWER= %11.4E Watts\n           "
            "         "
            "           STRUCTURE LOSS= %11.4E Watts\n                               NETWORK LOSS  = %11.4E "
            "Watts\n    "
            "                           EFFICIENCY    = %7.2f Percent",
            pd(sol.input_power), pd(radiated), pd(sol.structure_loss), pd(sol.network_loss),
            pd(100 * radiated / sol.input_power));
    }
    s.restart_stage = 4;
}

// Anything other than exactly one voltage source and no slope source is passed over silently, as
// the currents could not be assigned to one driven port.
void collect_coupling(RunState& state) {
    RunSettings& s = state.settings;
    SolutionWork& sol = state.solution.work;
    const int c = s.coupling_count();
    if (c <= 0 || s.voltage_source_count() != 1 || s.slope_source_count() != 0) return;
    // A request already complete collects nothing more: the tables hold one block per port.
    if (s.coupling_index >= c) return;
    std::vector<int> segments;
    for (const CouplingEntry& p : s.couplings) segments.push_back(segment_by_tag(state, p.tag, p.segment));
    for (int seg : segments) check_segment_number(state, seg);
    const SourceEntry& src = s.voltage_sources.front();
    const int port = segments[static_cast<std::size_t>(s.coupling_index)];
    // Ports have to be driven in the order of the request; a source elsewhere leaves the counter
    // unchanged, and the request waits for a later call.
    if (port != src.segment) return;
    const int k = ++s.coupling_index;
    const std::size_t cu = static_cast<std::size_t>(c);
    sol.coupling_self_admittance.resize(cu);
    sol.coupling_mutual_admittance.resize(cu * (cu - 1));
    const real lam = s.wavelength;
    // The solution holds currents over wavelength, so lam restores amperes before dividing by the
    // source voltage.
    sol.coupling_self_admittance[static_cast<std::size_t>(k - 1)] =
        lam * sol.solution_vector[static_cast<std::size_t>(port - 1)] / src.voltage;
    // Row k of the mutual table starts here and skips the driven port itself, which is the layout
    // isolation_table reads. With c = 3 and k = 2 the start is 2, so port 1 goes to slot 2 and
    // port 3 to slot 3.
    std::size_t l = (cu - 1) * static_cast<std::size_t>(k - 1);
    for (int j = 1; j <= c; ++j) {
        if (j == k) continue;
        sol.coupling_mutual_admittance[l++] =
            lam *
            sol.solution_vector[static_cast<std::size_t>(segments[static_cast<std::size_t>(j - 1)] - 1)] /
            src.voltage;
    }
    if (s.coupling_index >= c) isolation_table(state, segments);
}

}  // namespace qir2c::QIR2C_BUILD
