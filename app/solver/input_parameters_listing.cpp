/*
 * Prints the results of one solved frequency to the listing: source impedances and powers, segment
 * currents or receiving-pattern rows, charge densities and patch currents. The two entry points at
 * the end read the solution vector and the per-segment coefficients in the run state, while the
 * helpers above them format rows and leave results behind. Those results are the input power, last
 * input impedance, network loss, structure loss and entries of the normalisation buffer. That
 * buffer is shared: impedance records and receiving magnitudes both go into it. Input power and
 * network loss are added to without being cleared here, so they continue from the values the
 * caller left.
 */
#include "solver/input_parameters_listing.hpp"

#include "solver/excitation.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

real phase_deg(const complex& z) { return carg(z) * kRadToDeg; }

// Prints one source row and updates the solution's totals. Power adds up over the calls, but the
// impedance is overwritten, so after several sources the stored impedance is that of the last row
// printed. The caller relies on this when it fills the impedance table.
void input_row(RunState& state, int seg, complex v, complex i) {
    const complex z = v / i;
    const complex y = i / v;
    const real p = real(0.5) * (v * std::conj(i)).real();
    state.solution.work.input_impedance = z;
    state.solution.work.input_power += p;
    state.print("\n %4d %5d %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E",
                state.geometry.itag[seg - 1], seg, pd(v.real()), pd(v.imag()), pd(i.real()), pd(i.imag()),
                pd(z.real()), pd(z.imag()), pd(y.real()), pd(y.imag()), pd(p));
}

// Counting selection of the PT / PQ cards: segments of `tag` (0: every segment) counted in
// order, selected when first <= count <= last.
struct Selection {
    int tag, first, last, count = 0;
    // Stateful: each matching segment advances the count, so call it exactly once per segment and
    // in segment order. With tag 2, first 2 and last 3, segments tagged 1, 2, 2, 2 give false,
    // false, true, true. A segment of another tag leaves the count alone.
    bool take(int segment_tag) {
        if (tag != 0 && segment_tag != tag) return false;
        ++count;
        return first <= count && count <= last;
    }
};

// The print flag picks the form: 0 is the full table of selected segments, -1 prints nothing,
// other negative values give the full table of every segment, and positive values give
// receiving-pattern rows. The loop runs in every case because the structure loss is summed in it.
void list_currents(RunState& state) {
    const GeometryStore& g = state.geometry;
    RunSettings& s = state.settings;
    SolutionWork& sol = state.solution.work;
    const int flag = s.print_current_flag;
    // The receiving header appears only at the first point of a sweep, so that rows of later calls
    // continue under it. Flag 3 prints no rows and therefore gets no header.
    if (flag == 0 || (flag < 0 && flag != -1)) {
        state.print(
            "\n\n\n                           -------- CURRENTS AND LOCATION --------\n                      "
            "            "
            "DISTANCES IN WAVELENGTHS");
        state.print(
            "\n\n   SEG  TAG    COORDINATES OF SEGM CENTER     SEGM    ------------- CURRENT (AMPS) "
            "-------------\n   "
            "No:  No:       X         Y         Z      LENGTH     REAL      IMAGINARY    MAGN        PHASE");
    } else if (flag > 0 && flag != 3 && sol.receive_point_index <= 1) {
        state.print(
            "\n\n\n             -------- RECEIVING PATTERN PARAMETERS --------\n                      ETA: "
            "%7.2f "
            "DEGREES\n                      TYPE: %s\n                      AXIAL RATIO: %6.3f\n\n           "
            " THETA    "
            " PHI      ----- CURRENT ----    SEG\n            (DEG)    (DEG)     MAGNITUDE    PHASE    No:",
            pd(s.excitation_params[2]), polarisation_name(s.excitation_type), pd(s.excitation_params[5]));
    }
    sol.structure_loss = 0;
    Selection sel{s.print_current_tag, s.print_current_first, s.print_current_last};
    // The loss is summed only if the impedance table covers every segment, since the loop indexes
    // it by segment number.
    const bool loads =
        s.load_count() != 0 && state.solution.segment_load_impedance.size() >= static_cast<std::size_t>(g.n);
    for (int i = 0; i < g.n; ++i) {
        const std::size_t ii = static_cast<std::size_t>(i);
        // The solution vector holds current divided by wavelength; the product is in amperes.
        const complex cur = s.wavelength * sol.solution_vector[ii];
        const real mag = cabs(cur);
        const real ph = phase_deg(cur);
        if (loads) {
            const real rl = state.solution.segment_load_impedance[ii].real();
            if ((rl < 0 ? -rl : rl) >= real(1e-20))
                sol.structure_loss += real(0.5) * mag * mag * rl * g.si[ii];
        }
        // Must stay below the loss sum: the loss covers all segments, including those that are not
        // printed or not selected.
        if (flag == -1) continue;
        // Below -1 the selection is bypassed and its counter never moves; from 0 upwards it
        // decides which segments go on.
        bool full = flag < 0;
        if (flag >= 0) {
            if (!sel.take(g.itag[ii])) continue;
            full = flag == 0;
        }
        if (!full) {
            // Flag 1 only prints, flag 3 only stores, and other positive flags do both. If the
            // selection covers several segments, each overwrites the value and segment number of
            // the one before, so the last selected one remains.
            if (flag != 1) {
                // The receiving value is kept only where the sweep's table has room for it.
                const int at = sol.receive_point_index - 1;
                if (at >= 0 && static_cast<std::size_t>(at) < s.normalisation_buffer.size())
                    s.normalisation_buffer[static_cast<std::size_t>(at)] = mag;
                sol.receive_segment = i + 1;
            }
            if (flag != 3)
                state.print("\n          %7.2f  %7.2f   %11.4E  %7.2f  %5d", pd(s.excitation_params[0]),
                            pd(s.excitation_params[1]), pd(mag), pd(ph), i + 1);
            continue;
        }
        state.print("\n %5d %4d %9.4f %9.4f %9.4f %9.5f %11.4E %11.4E %11.4E %8.3f", i + 1, g.itag[ii],
                    pd(g.x[ii]), pd(g.y[ii]), pd(g.z[ii]), pd(g.si[ii]), pd(cur.real()), pd(cur.imag()),
                    pd(mag), pd(ph));
        // Plot records follow the full table only: the second plot flag chooses real and imaginary
        // parts (1) or magnitude and phase (2), and other values write nothing.
        if (s.plot_flags[0] == 1 && state.plot_file) {
            if (s.plot_flags[1] == 1)
                std::fprintf(state.plot_file.get(), "%12.4E %12.4E\n", pd(cur.real()), pd(cur.imag()));
            if (s.plot_flags[1] == 2) std::fprintf(state.plot_file.get(), "%12.4E %12.4E\n", pd(mag), pd(ph));
        }
    }
}

// Derives the charge density of a segment from its B coefficient alone, as j times B divided by
// the frequency in hertz.
void list_charges(RunState& state) {
    const GeometryStore& g = state.geometry;
    const RunSettings& s = state.settings;
    const SolutionWork& sol = state.solution.work;
    state.print(
        "\n\n\n                                  ------ CHARGE DENSITIES ------\n                            "
        "         "
        "DISTANCES IN WAVELENGTHS\n\n   SEG   TAG    COORDINATES OF SEG CENTER     SEG          CHARGE "
        "DENSITY "
        "(COULOMBS/METER)\n   NO:   NO:     X         Y         Z       LENGTH     REAL      IMAGINARY     "
        "MAGN    "
        "    PHASE");
    // One over the frequency in hertz: 300 MHz gives about 3.33e-9.
    const real f = real(1e-6) / s.frequency_mhz;
    Selection sel{s.print_charge_tag, s.print_charge_first, s.print_charge_last};
    for (int i = 0; i < g.n; ++i) {
        const std::size_t ii = static_cast<std::size_t>(i);
        // Flag -2 lists every segment; the short circuit then leaves the selection untouched.
        if (s.print_charge_flag != -2 && !sel.take(g.itag[ii])) continue;
        const complex b = sol.seg_current_b[ii];
        // Multiplication by j written out: B = 2 + j3 becomes (-3 + j2) times f.
        const complex q(-b.imag() * f, b.real() * f);
        state.print("\n %5d %4d %9.4f %9.4f %9.4f %9.5f %11.4E %11.4E %11.4E %9.3f", i + 1, g.itag[ii],
                    pd(g.x[ii]), pd(g.y[ii]), pd(g.z[ii]), pd(g.si[ii]), pd(q.real()), pd(q.imag()),
                    pd(cabs(q)), pd(phase_deg(q)));
    }
}

// Patch unknowns follow the segment currents in the solution vector as x, y, z triples. With 10
// segments, the patch at index 2 takes elements 16 to 18. Unlike segment currents they are not
// scaled by the wavelength.
void list_patch_currents(RunState& state) {
    const GeometryStore& g = state.geometry;
    const RunSettings& s = state.settings;
    const SolutionWork& sol = state.solution.work;
    state.print(
        "\n\n\n                                       --------- SURFACE PATCH CURRENTS ---------\n           "
        "          "
        "                            DISTANCE IN WAVELENGTHS\n                                               "
        "  CURRENT "
        "IN AMPS/METER\n\n                                 --------- SURFACE COMPONENTS --------    "
        "---------------- "
        "RECTANGULAR COMPONENTS ----------------\n  PCH   --- PATCH CENTER ---     TANGENT VECTOR 1     "
        "TANGENT VECTOR "
        "2    ------- X ------    ------- Y ------    ------- Z ------\n  No:    X       Y       Z       "
        "MAG.       "
        "PHASE     MAG.       PHASE    REAL   IMAGINARY    REAL   IMAGINARY    REAL   IMAGINARY");
    const std::size_t n = static_cast<std::size_t>(g.n);
    for (int p = 0; p < g.m; ++p) {
        const std::size_t pp = static_cast<std::size_t>(p);
        const complex jx = sol.solution_vector[n + 3 * pp], jy = sol.solution_vector[n + 3 * pp + 1],
                      jz = sol.solution_vector[n + 3 * pp + 2];
        // Projects the rectangular current on the patch's two tangent vectors to get the surface
        // components.
        const complex j1 = g.t1x[pp] * jx + g.t1y[pp] * jy + g.t1z[pp] * jz;
        const complex j2 = g.t2x[pp] * jx + g.t2y[pp] * jy + g.t2z[pp] * jz;
        state.print("\n %4d %7.3f %7.3f %7.3f %11.4E %8.2f %11.4E %8.2f %9.2E %9.2E %9.2E %9.2E %9.2E %9.2E",
                    p + 1, pd(g.patch_x[pp]), pd(g.patch_y[pp]), pd(g.patch_z[pp]), pd(cabs(j1)),
                    pd(phase_deg(j1)), pd(cabs(j2)), pd(phase_deg(j2)), pd(jx.real()), pd(jx.imag()),
                    pd(jy.real()), pd(jy.imag()), pd(jz.real()), pd(jz.imag()));
        if (s.plot_flags[0] != 1 || !state.plot_file) continue;
        std::FILE* plot = state.plot_file.get();
        const complex pick[3] = {jx, jy, jz};
        // Values 1 to 3 plot the x, y or z component, 4 plots all three on one line, and others
        // write no record.
        if (s.plot_flags[2] >= 1 && s.plot_flags[2] <= 3) {
            const complex c = pick[s.plot_flags[2] - 1];
            std::fprintf(plot, "%12.4E %12.4E\n", pd(c.real()), pd(c.imag()));
        } else if (s.plot_flags[2] == 4) {
            std::fprintf(plot, "%12.4E %12.4E %12.4E %12.4E %12.4E %12.4E\n", pd(jx.real()), pd(jx.imag()),
                         pd(jy.real()), pd(jy.imag()), pd(jz.real()), pd(jz.imag()));
        }
    }
}

}  // namespace

void list_input_parameters(RunState& state, int frequency_index) {
    RunSettings& s = state.settings;
    SolutionWork& sol = state.solution.work;
    const real lam = s.wavelength;
    if (s.voltage_source_count() + s.slope_source_count() != 0) {
        state.print("\n\n\n                        --------- ANTENNA INPUT PARAMETERS ---------");
        state.print(
            "\n  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)        "
            "ADMITTANCE "
            "(MHOS)     POWER\n  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      "
            "IMAGINARY  "
            "  REAL       IMAGINARY   (WATTS)");
        const NetworkWork& w = sol.network;
        // Sources sitting on network ports need a corrected current, since the network draws part
        // of what the source delivers.
        const bool network_sources = s.network_count() > 0 && !w.source_segments.empty();
        for (const SourceEntry& src : s.voltage_sources) {
            check_segment_number(state, src.segment);
            const std::size_t si = static_cast<std::size_t>(src.segment - 1);
            complex cur = lam * sol.solution_vector[si];
            bool port = false;
            if (network_sources) {
                for (std::size_t l = 0; l < w.source_segments.size(); ++l) {
                    if (w.source_segments[l] != src.segment) continue;
                    // Source ports fill the matrix columns from the last one backwards: with
                    // dimension 5, the first source port is column 4 and the second is column 3.
                    const std::size_t q = static_cast<std::size_t>(w.dimension) - 1 - l;
                    // Column q of the equation rows: the source port's coupling into each
                    // equation port (outside the factored block).
                    complex sum = 0;
                    for (std::size_t k = 0; k < w.equation_segments.size(); ++k)
                        sum += w.matrix[k + q * static_cast<std::size_t>(w.dimension)] * w.port_values[k];
                    // Segment current plus the port's own source term, less the coupling to the
                    // equation ports weighted by their solved values.
                    cur = lam * (sol.solution_vector[si] + w.source_terms[q] - sum);
                    port = true;
                    break;
                }
            }
            const real before = sol.input_power;
            input_row(state, src.segment, src.voltage, cur);
            // The row's power is taken as the change in the running total. For a source on a
            // network port it also goes into the network loss.
            if (port) sol.network_loss += sol.input_power - before;
        }
        for (const SourceEntry& src : s.slope_sources) {
            check_segment_number(state, src.segment);
            const std::size_t si = static_cast<std::size_t>(src.segment - 1);
            const real h = kPi * state.geometry.si[si];
            // The segment's current expansion A + B sin + C cos taken at its first end. Half the
            // length, in wavelengths, times two pi is pi times the length, and the minus sign on
            // the sine puts the point at the negative end.
            const complex cur = lam * (sol.seg_current_a[si] - sol.seg_current_b[si] * dsin(h) +
                                       sol.seg_current_c[si] * dcos(h));
            input_row(state, src.segment, src.voltage, cur);
        }
    }
    s.network_solution_valid = true;
    if (s.impedance_print != 0) {
        const complex z = sol.input_impedance;
        // Four reals per frequency: frequency 3 uses elements 8 to 11. An index below 1 would wrap
        // in the unsigned arithmetic, so the guard tests it before the offset is used.
        const std::size_t at = 4 * static_cast<std::size_t>(frequency_index - 1);
        if (frequency_index >= 1 && at + 3 < s.normalisation_buffer.size()) {
            s.normalisation_buffer[at] = z.real();
            s.normalisation_buffer[at + 1] = z.imag();
            s.normalisation_buffer[at + 2] = cabs(z);
            s.normalisation_buffer[at + 3] = phase_deg(z);
        }
        // Keeps the largest impedance magnitude seen so far, even when the table had no room for
        // the entry. Mode 2 leaves the normalisation value as it was set.
        if (s.impedance_print != 2 && cabs(z) > s.impedance_normalisation)
            s.impedance_normalisation = cabs(z);
    }
}

void list_currents_and_charges(RunState& state) {
    const GeometryStore& g = state.geometry;
    // Cleared here as well as in the current listing, because a structure of patches alone never
    // reaches that function and would keep an old loss.
    state.solution.work.structure_loss = 0;
    if (g.n != 0) {
        list_currents(state);
        if (state.settings.print_charge_flag != -1) list_charges(state);
    }
    if (g.m != 0) list_patch_currents(state);
}

}  // namespace qir2c::QIR2C_BUILD
