// Network equations: one unknown port voltage per network port without a voltage source;
// the structure's response to a unit field at each such port closes the system.
#include "solver/network_solution.hpp"

#include <algorithm>

#include "solver/basis_functions.hpp"
#include "solver/excitation.hpp"
#include "solver/lu_factor.hpp"
#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Besides listing, this completes the data: a line whose length is zero or negative gets the
// straight distance between its two segment centres stored in param[1], and
// build_network_equations later computes with that value. The listing therefore has to run before
// the equations are first built.
void print_network_group(RunState& state, bool lines) {
    RunSettings& s = state.settings;
    const GeometryStore& g = state.geometry;
    if (!lines) {
        state.print(
            "\n  -- FROM -  --- TO --            -------- ADMITTANCE MATRIX ELEMENTS (MHOS) ---------\n  TAG "
            "  SEG  "
            "TAG   SEG   ----- (ONE,ONE) ------   ----- (ONE,TWO) -----   ----- (TWO,TWO) -------\n  No:   "
            "No:  No:  "
            " No:      REAL      IMAGINARY      REAL     IMAGINARY       REAL      IMAGINARY");
    } else {
        state.print(
            "\n  -- FROM -  --- TO --      TRANSMISSION LINE        --------- SHUNT ADMITTANCES (MHOS) "
            "---------   "
            "LINE\n  TAG   SEG  TAG   SEG    IMPEDANCE      LENGTH     ----- END ONE -----      ----- END "
            "TWO -----   "
            "TYPE\n  No:   No:  No:   No:         OHMS      METERS      REAL      IMAGINARY      REAL      "
            "IMAGINARY");
    }
    for (NetworkEntry& net : s.networks) {
        if ((net.type != kTwoPort) != lines) continue;
        const int s1 = net.segment1, s2 = net.segment2;
        // Segment numbers count from 1, the coordinate arrays from 0. Coordinates are in
        // wavelengths and param[1] is in metres, hence the factor: offsets of 0.3, 0.4 and 0 at a
        // wavelength of 10 m give 0.5 * 10 = 5 m.
        if (lines && net.param[1] <= 0) {
            const std::size_t a = static_cast<std::size_t>(s1 - 1), b = static_cast<std::size_t>(s2 - 1);
            const real dx = g.x[b] - g.x[a], dy = g.y[b] - g.y[a], dz = g.z[b] - g.z[a];
            net.param[1] = s.wavelength * dsqrt(dx * dx + dy * dy + dz * dz);
        }
        const char* word = net.type == kTwoPort        ? "        "
                           : net.type == kStraightLine ? "STRAIGHT"
                                                       : " CROSSED";
        state.print("\n %4d %5d %4d %5d  %11.4E %11.4E  %11.4E %11.4E  %11.4E %11.4E %s", g.itag[s1 - 1], s1,
                    g.itag[s2 - 1], s2, pd(net.param[0]), pd(net.param[1]), pd(net.param[2]),
                    pd(net.param[3]), pd(net.param[4]), pd(net.param[5]), word);
    }
}

// The group of the first network comes first and the other group follows only if it has an entry.
// The list must not be empty, because front() is read; solve_with_networks checks the count before
// calling.
void print_network_data(RunState& state) {
    const auto& nets = state.settings.networks;
    state.print("\n\n\n                                            ---------- NETWORK DATA ----------");
    const bool first_lines = nets.front().type != kTwoPort;
    print_network_group(state, first_lines);
    const bool other = std::any_of(
        nets.begin(), nets.end(), [&](const NetworkEntry& n) { return (n.type != kTwoPort) != first_lines; });
    if (other) print_network_group(state, !first_lines);
}

// The excitation is 1 at the given segment and zero elsewhere. solve_structure turns the solution
// into currents, so entry s - 1 of the result is the centre current of segment s, divided by the
// wavelength, per unit of excitation at the driven segment.
std::vector<complex> unit_solution(RunState& state, int segment) {
    std::vector<complex> scratch(static_cast<std::size_t>(state.geometry.n + 3 * state.geometry.m));
    scratch[static_cast<std::size_t>(segment - 1)] = 1;
    solve_structure(state, scratch);
    return scratch;
}

// Drives each distinct port in turn and compares the admittance from u to v with the one from v to
// u. A segment shared by several networks or sources counts once, and with fewer than two ports
// there is no pair to compare, so nothing is printed. It costs one structure solution per port.
void asymmetry_check(RunState& state) {
    const RunSettings& s = state.settings;
    std::vector<int> list;
    const auto add = [&](int seg) {
        if (std::find(list.begin(), list.end(), seg) == list.end()) list.push_back(seg);
    };
    for (const NetworkEntry& n : s.networks) {
        add(n.segment1);
        add(n.segment2);
    }
    for (const SourceEntry& v : s.voltage_sources) add(v.segment);
    const std::size_t L = list.size();
    if (L < 2) return;
    std::vector<complex> y(L * L);
    for (std::size_t c = 0; c < L; ++c) {
        // Column c holds the response to driving port c. The currents are over wavelength and si
        // is the segment length in wavelengths, so the quotient is a current per volt without any
        // further factor.
        const std::vector<complex> scratch = unit_solution(state, list[c]);
        for (std::size_t r = 0; r < L; ++r)
            y[r + c * L] = scratch[static_cast<std::size_t>(list[r] - 1)] / state.geometry.si[list[c] - 1];
    }
    real sum = 0, largest = 0;
    int seg_u = 0, seg_v = 0;
    for (std::size_t v = 0; v < L; ++v) {
        for (std::size_t u = v + 1; u < L; ++u) {
            const complex a = y[u + v * L], b = y[v + u * L];
            const real d = cabs((a - b) / a);
            sum += d * d;
            // With >= the segment pair is set even when every difference is zero; on a tie the
            // last pair stands.
            if (d >= largest) {
                largest = d;
                seg_u = list[u];
                seg_v = list[v];
            }
        }
    }
    // The sum runs over L(L-1)/2 pairs, so 2 * sum / (L(L-1)) is the mean square: with three
    // ports, 2 * sum / 6 is the sum over 3 pairs.
    state.print(
        "\n\n   MAXIMUM RELATIVE ASYMMETRY OF THE DRIVING POINT ADMITTANCE\n   MATRIX IS %10.3E FOR SEGMENTS "
        "%d AND "
        "%d\n   RMS RELATIVE ASYMMETRY IS %10.3E",
        pd(largest), seg_u, seg_v, pd(dsqrt(2 * sum / (real(L) * real(L - 1)))));
}

// Returns the row of a port and enters the port in the work lists when it is new, so networks
// meeting at one segment share a row. Ports without a voltage source count up from 0, ports with
// one count down from dimension - 1. With one source and one network the dimension is 3: the
// source port gets row 2 and the free port row 0. If several sources name the segment, the first
// supplies the voltage.
int port_row(NetworkWork& w, const RunSettings& s, int seg, bool& source_port) {
    for (const SourceEntry& v : s.voltage_sources) {
        if (v.segment != seg) continue;
        source_port = true;
        for (std::size_t k = 0; k < w.source_segments.size(); ++k)
            if (w.source_segments[k] == seg) return w.dimension - 1 - static_cast<int>(k);
        w.source_segments.push_back(seg);
        w.source_voltages.push_back(v.voltage);
        return w.dimension - static_cast<int>(w.source_segments.size());
    }
    source_port = false;
    for (std::size_t k = 0; k < w.equation_segments.size(); ++k)
        if (w.equation_segments[k] == seg) return static_cast<int>(k);
    w.equation_segments.push_back(seg);
    return static_cast<int>(w.equation_segments.size()) - 1;
}

// Sets up one equation per free port: the current entering the structure there equals minus the
// current entering the networks. With x the unknown port field, u the structure's response to a
// unit field and y the network admittance, the sum of x * (u - y * si) equals the excitation
// current plus the source terms. All currents are over wavelength.
void build_network_equations(RunState& state) {
    const RunSettings& s = state.settings;
    const GeometryStore& g = state.geometry;
    NetworkWork& w = state.solution.work.network;
    const int dim = w.dimension;
    w.matrix.assign(static_cast<std::size_t>(dim) * static_cast<std::size_t>(dim), complex(0, 0));
    w.source_terms.assign(static_cast<std::size_t>(dim), complex(0, 0));
    w.pivots.assign(static_cast<std::size_t>(dim), 0);
    w.port_values.assign(static_cast<std::size_t>(dim), complex(0, 0));
    w.equation_segments.clear();
    w.source_segments.clear();
    w.source_voltages.clear();
    // The first index is the port whose field is unknown, the second the port whose current is
    // balanced. Storage is by columns with stride dim, although only the leading block of free
    // ports is factored and solved.
    const auto at = [&](int r, int c) -> complex& {
        return w.matrix[static_cast<std::size_t>(r) +
                        static_cast<std::size_t>(c) * static_cast<std::size_t>(dim)];
    };
    const real lam = s.wavelength;
    for (const NetworkEntry& net : s.networks) {
        complex y11, y12, y22;
        if (net.type == kTwoPort) {
            y11 = {net.param[0], net.param[1]};
            y12 = {net.param[2], net.param[3]};
            y22 = {net.param[4], net.param[5]};
        } else {
            // A lossless line of electrical length bl has the self admittance -j cot(bl) / Z0 and
            // the transfer admittance j / (Z0 sin(bl)), negated for a crossed line; the shunt
            // admittances at the ends are added to the self terms. For 50 ohms and an eighth of a
            // wavelength, z0sin is 35.36, so y12 is 0.0283j and cot contributes -0.02j.
            const real bl = kTwoPi * net.param[1] / lam;
            const real z0sin = net.param[0] * dsin(bl);
            const real cot = dcos(bl) / z0sin;
            y12 = complex(0, net.type == kStraightLine ? 1 / z0sin : -1 / z0sin);
            y11 = complex(net.param[2], net.param[3] - cot);
            y22 = complex(net.param[4], net.param[5] - cot);
        }
        bool src1 = false, src2 = false;
        const int r1 = port_row(w, s, net.segment1, src1);
        const int r2 = port_row(w, s, net.segment2, src2);
        const auto source_voltage = [&](int row) {
            return w.source_voltages[static_cast<std::size_t>(dim - 1 - row)];
        };
        // A free port has an unknown voltage, its field times si, so its admittances go into the
        // matrix. A source port has a known voltage, so the current it drives goes to the
        // right-hand side, divided by the wavelength to match the structure currents. Terms
        // written to rows or columns of source ports lie outside the solved block and are not
        // read.
        if (!src1) {
            at(r1, r1) -= y11 * g.si[net.segment1 - 1];
            at(r1, r2) -= y12 * g.si[net.segment1 - 1];
        } else {
            const complex v1 = source_voltage(r1);
            w.source_terms[r1] += y11 * v1 / lam;
            w.source_terms[r2] += y12 * v1 / lam;
        }
        if (!src2) {
            at(r2, r2) -= y22 * g.si[net.segment2 - 1];
            at(r2, r1) -= y12 * g.si[net.segment2 - 1];
        } else {
            const complex v2 = source_voltage(r2);
            w.source_terms[r1] += y12 * v2 / lam;
            w.source_terms[r2] += y22 * v2 / lam;
        }
    }
    // The structure's responses are added only after the loop over the networks, when the list of
    // free ports is complete. Each free port takes one structure solution, whose currents at all
    // free ports fill one row.
    const int eq = static_cast<int>(w.equation_segments.size());
    for (int i = 0; i < eq; ++i) {
        const std::vector<complex> scratch =
            unit_solution(state, w.equation_segments[static_cast<std::size_t>(i)]);
        for (int j = 0; j < eq; ++j)
            at(i, j) +=
                scratch[static_cast<std::size_t>(w.equation_segments[static_cast<std::size_t>(j)] - 1)];
    }
    // A singular network matrix (a line of zero impedance, say) has no solution: the run
    // stops with its message, as for a singular structure matrix, instead of solving with
    // pivots that were never found.
    if (eq > 0 && !lu_factor(eq, w.matrix.data(), w.pivots.data(), dim, state.listing.get())) {
        state.print("\n\n  NETWORK ERROR: THE NETWORK EQUATIONS ARE SINGULAR - CHECK THE NETWORK DATA");
        solver_stop(state, -1);
    }
}

// Expects solution_vector to hold currents already, over wavelength, and scales them back to
// amperes. A port that delivers power to the structure lowers network_loss and one that draws
// power raises it, and this happens even when the table is suppressed. input_impedance is
// overwritten on each call, so the last port handled leaves its value.
void port_row_line(RunState& state, int seg, complex v) {
    SolutionWork& sol = state.solution.work;
    const complex i = sol.solution_vector[static_cast<std::size_t>(seg - 1)] * state.settings.wavelength;
    const complex z = v / i;
    const complex y = i / v;
    const real p = real(0.5) * (v * std::conj(i)).real();
    sol.input_impedance = z;
    sol.network_loss -= p;
    if (sol.suppress_port_table) return;
    state.print("\n %4d %5d %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E",
                state.geometry.itag[seg - 1], seg, pd(v.real()), pd(v.imag()), pd(i.real()), pd(i.imag()),
                pd(z.real()), pd(z.imag()), pd(y.real()), pd(y.imag()), pd(p));
}

// Finds the port fields from the currents the excitation alone produces, then solves the structure
// again with those fields included. It needs the factored matrix, source terms and port lists of
// build_network_equations. lu_solve replaces the right-hand side in port_values by the solution.
void network_solve(RunState& state) {
    SolutionWork& sol = state.solution.work;
    NetworkWork& w = sol.network;
    const GeometryStore& g = state.geometry;
    // The first solution works on a copy because solve_structure overwrites its argument, and the
    // original excitation is needed again for the final solution.
    std::vector<complex> scratch = sol.solution_vector;
    solve_structure(state, scratch);
    const int eq = static_cast<int>(w.equation_segments.size());
    for (int i = 0; i < eq; ++i)
        w.port_values[i] = w.source_terms[i] + scratch[static_cast<std::size_t>(w.equation_segments[i] - 1)];
    if (eq > 0) lu_solve(eq, w.matrix.data(), w.pivots.data(), w.port_values.data(), w.dimension);
    // The port fields are subtracted because the equations were set up with that sign; adding them
    // would break the current balance at the ports. Source ports need no correction here.
    for (int i = 0; i < eq; ++i)
        sol.solution_vector[static_cast<std::size_t>(w.equation_segments[i] - 1)] -= w.port_values[i];
    solve_structure(state, sol.solution_vector);
    if (!sol.suppress_port_table) {
        state.print(
            "\n\n\n                          --------- STRUCTURE EXCITATION DATA AT NETWORK CONNECTION "
            "POINTS --------");
        state.print(
            "\n  TAG   SEG       VOLTAGE (VOLTS)          CURRENT (AMPS)         IMPEDANCE (OHMS)       "
            "ADMITTANCE "
            "(MHOS)     POWER\n  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      "
            "IMAGINARY  "
            "   REAL      IMAGINARY   (WATTS)");
    }
    for (int i = 0; i < eq; ++i) {
        const int seg = w.equation_segments[static_cast<std::size_t>(i)];
        port_row_line(state, seg, w.port_values[i] * g.si[seg - 1] * state.settings.wavelength);
    }
    // Source ports come last, so input_impedance ends up as that of the last source port whenever
    // a source sits on a network.
    for (std::size_t k = 0; k < w.source_segments.size(); ++k)
        port_row_line(state, w.source_segments[k], w.source_voltages[k]);
}

}  // namespace

// On entry the first n values are amplitudes of the basis functions, one per segment, followed by
// two surface current components per patch. Each basis function spreads over several segments, so
// the coefficients of a segment are sums over all functions that reach it.
void currents_from_solution(RunState& state, std::vector<complex>& vec) {
    const GeometryStore& g = state.geometry;
    SolutionWork& sol = state.solution.work;
    const std::size_t n = static_cast<std::size_t>(g.n);
    if (g.n > 0) {
        sol.seg_current_a.assign(n, complex(0, 0));
        sol.seg_current_b.assign(n, complex(0, 0));
        sol.seg_current_c.assign(n, complex(0, 0));
        for (int j = 0; j < g.n; ++j) {
            const complex c = vec[static_cast<std::size_t>(j)];
            // TBF refills state.basis for function j + 1, so the basis must be used before the
            // next call.
            TBF(state, j + 1, 1);
            const BasisSet& b = state.basis;
            for (int e = 0; e < b.count; ++e) {
                const std::size_t i = static_cast<std::size_t>(b.segment[e] - 1);
                sol.seg_current_a[i] += b.const_coef[e] * c;
                sol.seg_current_b[i] += b.sin_coef[e] * c;
                sol.seg_current_c[i] += b.cos_coef[e] * c;
            }
        }
        // Slope sources add a current of their own, which the solved amplitudes do not contain.
        // The basis read below is the one in state.basis after slope_current_factor returns, so
        // nothing may refill it in between.
        for (std::size_t k = 0; k < sol.applied_slope_segment.size(); ++k) {
            const complex id =
                slope_current_factor(state, sol.applied_slope_segment[k], sol.applied_slope_voltage[k]);
            const BasisSet& b = state.basis;
            for (int e = 0; e < b.count; ++e) {
                const std::size_t i = static_cast<std::size_t>(b.segment[e] - 1);
                sol.seg_current_a[i] += b.const_coef[e] * id;
                sol.seg_current_b[i] += b.sin_coef[e] * id;
                sol.seg_current_c[i] += b.cos_coef[e] * id;
            }
        }
        // At the segment centre the sine term is zero and the cosine term is one, so the current
        // there is A + C. This overwrites the amplitudes and must wait until all of them have been
        // used.
        for (std::size_t i = 0; i < n; ++i) vec[i] = sol.seg_current_a[i] + sol.seg_current_c[i];
    }
    // Two components per patch grow to three in the same storage, so the loop runs from the last
    // patch down. Patch 0 writes offsets 0 to 2 and offset 2 is the first component of patch 1;
    // going upwards would destroy it unread. Both components are copied first because the ranges
    // of one patch can overlap as well.
    for (int p = g.m - 1; p >= 0; --p) {
        const std::size_t pp = static_cast<std::size_t>(p);
        const complex j1 = vec[n + 2 * pp], j2 = vec[n + 2 * pp + 1];
        vec[n + 3 * pp] = j1 * g.t1x[pp] + j2 * g.t2x[pp];
        vec[n + 3 * pp + 1] = j1 * g.t1y[pp] + j2 * g.t2y[pp];
        vec[n + 3 * pp + 2] = j1 * g.t1z[pp] + j2 * g.t2z[pp];
    }
}

void solve_structure(RunState& state, std::vector<complex>& v) {
    const GeometryStore& g = state.geometry;
    const SolutionState& f = state.solution;
    // The solution itself needs two values per patch, the expansion into x, y and z three, so the
    // vector is brought to full length beforehand.
    v.resize(static_cast<std::size_t>(g.n + 3 * g.m));
    symmetric_solve(f.interaction_matrix(), f.pivot_rows.data(), v.data(), g.neq, g.np, g.n, g.mp, g.m, f.nop,
                    f.symmetry_transform.data());
    currents_from_solution(state, v);
}

// Segment numbers are checked before any of them is used as an index, and the listing comes before
// the equations because it fills in missing line lengths. While network_solution_valid is set, the
// factored matrix, source terms and source voltages of an earlier call are reused, so it has to be
// cleared when networks, sources or structure change.
void solve_with_networks(RunState& state) {
    RunSettings& s = state.settings;
    SolutionWork& sol = state.solution.work;
    sol.input_power = 0;
    sol.network_loss = 0;
    for (const NetworkEntry& n : s.networks) {
        check_segment_number(state, n.segment1);
        check_segment_number(state, n.segment2);
    }
    if (s.network_count() != 0 && sol.receive_point_index < 2) print_network_data(state);
    const bool asymmetry = !s.network_solution_valid && s.asymmetry_print != 0;
    if (s.network_count() > 0 || asymmetry) {
        // This is an upper bound: each source takes at most one row and each network at most two.
        // Shared segments leave unused rows between the free ports and the source ports.
        sol.network.dimension = s.voltage_source_count() + 2 * s.network_count();
    }
    if (asymmetry) asymmetry_check(state);
    if (s.network_count() > 0 && !s.network_solution_valid) build_network_equations(state);
    if (s.network_count() > 0) {
        network_solve(state);
    } else {
        solve_structure(state, sol.solution_vector);
    }
}

}  // namespace qir2c::QIR2C_BUILD
