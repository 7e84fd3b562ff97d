// Excitation solution, networks and input parameters: see network_solution.hpp.
#include "qir42/solution/network_solution.hpp"

#include <cmath>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/end_current.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/line_length_check.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_column.hpp"

namespace qir42 {
namespace {

// Solves one excitation on the factored structure and tabulates the currents, impedances and
// powers at its sources. netwk gathers the current and voltage sources, then either solves
// directly or has netsol reduce two-ports, lines and current sources to a small system over the
// connection segments. netsol numbers those segments through ntsort and leaves voltages and drawn
// currents in network_sol, from which netwk builds both tables. The structure matrix must already
// be factored, and settlx must have run for the current frequency when transmission lines are
// present.
constexpr int kListing = unit_numbers::listing;
const complex kJ(0.0, 1.0);

// Voltages of the applied-field sources in network order (nvsora's order). Kept here
// rather than in svolts, whose capacity counts network ends, not voltage sources.
std::vector<complex>& source_voltages() {
    // Entry k - 1 belongs to nvsora(k), so the two lists must change together. The vector outlives
    // the call because ntsort and netsol read it later.
    static std::vector<complex> v;
    return v;
}

void column_heading() {
    write(kListing,
          "(/,3X,'TAG',3X,'SEG.',4X,'VOLTAGE (VOLTS)',9X,'CURRENT (AMPS)',9X,'IMPEDANCE (OHMS)',8X,"
          "'ADMITTANCE (MHOS)',6X,'POWER')");
    write(kListing, "(3X,'NO.',3X,'NO.',4X,'REAL',8X,'IMAG.',3(7X,'REAL',8X,'IMAG.'),5X,'(WATTS)')");
}

// The four complex values edit as eight reals, which with the power fill the nine E fields under
// column_heading.
void row(int seg, complex v, complex i, complex z, complex y, double p) {
    write(kListing, "(2(1X,I5),1P9E12.5)", model_data.itag(seg), seg, v, i, z, y, p);
}

int segment_of(int source) { return static_cast<int>(source_mod.psor1(source) + 0.5); }

// Works in place: v enters as a right-hand side and leaves as currents, so a caller that still
// needs the right-hand side must copy it first.
void solve_and_convert(array1<complex>& v) {
    solgf(v.data());
    cabc(v);
}

}  // namespace

void settlx() {
    check_line_lengths();  // a zero sine would make the admittances unbounded
    const double beta = gnd.omega / 2.998e8;
    auto& nd = network_def;
    for (int j = 1; j <= nd.nonet; ++j) {
        if (nd.netyp(j) != 2 && nd.netyp(j) != 3) continue;
        const double theta = beta * nd.tllen(j), z0 = nd.tlzch(j);
        // Lossless line: for z0 = 50 and theta = pi/2 the self term nearly vanishes and the
        // transfer term is j0.02. The end shunts add to the self terms only. Everything is
        // assigned, not accumulated, so a new frequency replaces the old values.
        const complex y = -kJ / (z0 * std::tan(theta));
        nd.yn11(j) = nd.tlyt1(j) + y;
        nd.yn22(j) = nd.tlyt2(j) + y;
        nd.yn12(j) = kJ / (z0 * std::sin(theta));
        // Type 3 is the crossed line: the sign of the transfer admittance flips, the self terms
        // stay.
        if (nd.netyp(j) == 3) nd.yn12(j) = -nd.yn12(j);
    }
}

// Voltage-source segments and other segments are numbered separately, each from 1, and ivs tells
// the caller which numbering ieq belongs to. A segment seen before gets its old number back, so
// networks sharing it add into one equation.
void ntsort(int iseg, int& ieq, int& ivs) {
    auto& ns = network_sol;
    for (int k = 1; k <= network_def.nvsor; ++k) {
        if (source_mod.nvsora(k) != iseg) continue;
        ivs = k;
        for (int q = 1; q <= ns.ntveq; ++q)
            if (ns.ntveqa(q) == iseg) {
                ieq = q;
                return;
            }
        ++ns.ntveq;
        ns.ntveqa(ns.ntveq) = iseg;
        ns.vltnet(ns.ntveq) = source_voltages()[k - 1];
        ieq = ns.ntveq;
        return;
    }
    ivs = 0;
    for (int q = 1; q <= ns.nteq; ++q)
        if (ns.nteqa(q) == iseg) {
            ieq = q;
            return;
        }
    ++ns.nteq;
    ns.nteqa(ns.nteq) = iseg;
    ieq = ns.nteq;
}

void netsol(array1<complex>& cur, int iflag) {
    auto& ns = network_sol;
    auto& nd = network_def;
    const auto& md = model_data;
    const int top = ns.netsolmax + 1;
    array1<complex> work;
    if (!work.allocate(std::max<std::int64_t>(cmarray.neqmax, md.n + 3 * md.m))) {
        write_line(kListing, " NETSOL: Error allocating RHS");
        stop();
    }
    // A nonzero iflag reuses the factored cmn, its pivots, rhnx and the numbering, so only cur may
    // differ from the call that built them.
    if (iflag == 0) {
        for (int c = 1; c <= ns.netsolmax; ++c) {
            ns.rhnx(c) = 0.0;
            for (int r = 1; r <= ns.netsolmax; ++r) ns.cmn(r, c) = 0.0;
        }
        ns.nteq = ns.ntveq = 0;
        for (int j = 1; j <= nd.nonet; ++j) {
            int e1, v1, e2, v2;
            ntsort(nd.iseg1(j), e1, v1);
            // Known voltages are numbered down from the top and unknown ones up from 1: with
            // netsolmax = 10, source equations 1 and 2 become 10 and 9. The factored block of
            // order nteq then leaves them out.
            if (v1 > 0) e1 = top - e1;
            ntsort(nd.iseg2(j), e2, v2);
            if (v2 > 0) e2 = top - e2;
            if (ns.nteq + ns.ntveq > ns.netsolmax) {
                write_line(kListing, " NETSOL: ERROR - NETWORK ARRAY DIMENSIONS TOO SMALL");
                stop();
            }
            const double d1 = md.si(nd.iseg1(j)), d2 = md.si(nd.iseg2(j));
            if (v1 > 0) {
                const complex v = source_voltages()[v1 - 1];
                // A known voltage moves its admittance terms to the right side; for an end that is
                // itself a source, rhnx collects the start of its network current.
                ns.rhnx(e1) += v * nd.yn11(j);
                ns.rhnx(e2) += v * nd.yn12(j);
            } else {
                // The unknown is voltage over segment length, hence the factor d1. The first index
                // is the unknown and the second the equation, transposed as in the structure
                // matrix.
                ns.cmn(e1, e1) -= d1 * nd.yn11(j);
                ns.cmn(e1, e2) -= d1 * nd.yn12(j);
            }
            if (v2 > 0) {
                const complex v = source_voltages()[v2 - 1];
                ns.rhnx(e1) += v * nd.yn12(j);
                ns.rhnx(e2) += v * nd.yn22(j);
            } else {
                ns.cmn(e2, e2) -= d2 * nd.yn22(j);
                ns.cmn(e2, e1) -= d2 * nd.yn12(j);
            }
        }
        // Saved before current sources add equations, so that the connection table lists network
        // ends only.
        ns.neteq = ns.nteq;
        for (int k = 1; k <= nd.ncsor; ++k) {
            int e, v;
            ntsort(source_mod.ncsora(k), e, v);
            if (v > 0) {
                write(kListing,
                      "(' NETSOL: ERROR - Segment',I6,' has both a voltage source',' and a current source')",
                      source_mod.ncsora(k));
                stop();
            }
            if (ns.nteq > ns.netsolmax) {
                write_line(kListing, " NETSOL: ERROR - NETWORK ARRAY DIMENSIONS TOO SMALL");
                stop();
            }
            ns.rhnx(e) -= ns.scurrent(k);
        }
        // The structure's response at every connection point to a unit source at each.
        for (int k = 1; k <= ns.nteq; ++k) {
            for (int i = 1; i <= cmarray.neqmat; ++i) work(i) = 0.0;
            work(ns.nteqa(k)) = 1.0;
            solve_and_convert(work);
            // Row k gains the currents at all connection points due to a unit excitation at k,
            // which couples the network equations through the structure.
            for (int r = 1; r <= ns.nteq; ++r) ns.cmn(k, r) += work(ns.nteqa(r));
        }
        factr(ns.nteq, ns.cmn.data(), ns.ipnt.data(), ns.netsolmax);
    }
    // The trial solution runs on a copy, because cur must still be the original right-hand side
    // when the network terms are subtracted below.
    for (int i = 1; i <= cmarray.neqmat; ++i) work(i) = cur(i);
    solve_and_convert(work);
    for (int k = 1; k <= ns.nteq; ++k) ns.rhnt(k) = ns.rhnx(k) + work(ns.nteqa(k));
    solve(ns.nteq, ns.cmn.data(), ns.ipnt.data(), ns.rhnt.data(), ns.netsolmax);
    for (int k = 1; k <= ns.nteq; ++k) cur(ns.nteqa(k)) -= ns.rhnt(k);
    solve_and_convert(cur);
    // Network current at each voltage source. This must precede the scaling by segment length,
    // since cmn already holds that factor.
    for (int q = 1; q <= ns.ntveq; ++q) {
        const int t = top - q;
        complex s = ns.rhnx(t);
        for (int r = 1; r <= ns.nteq; ++r) s -= ns.cmn(r, t) * ns.rhnt(r);
        ns.rhnt(t) = s;
    }
    for (int k = 1; k <= ns.nteq; ++k) ns.rhnt(k) *= md.si(ns.nteqa(k));
}

void set_network_voltage_sources(const std::vector<std::pair<int, complex>>& sources) {
    network_def.nvsor = 0;
    source_voltages().clear();
    for (const auto& [segment, volts] : sources) {
        ++network_def.nvsor;
        source_mod.nvsora(network_def.nvsor) = segment;
        source_voltages().push_back(volts);
    }
}

void netwk(array1<complex>& cur) {
    auto& sm = source_mod;
    auto& nd = network_def;
    auto& ns = network_sol;
    // One equation per current source and two per network; a voltage source takes one only at a
    // network end, which is already counted.
    const int capacity = sm.ncursorc + 2 * nd.nonet;
    if (capacity > 0) alloc_network_sol(capacity);
    netcx.pinput = 0.0;
    netcx.pnetwork = 0.0;
    nd.ncsor = 0;
    for (int s = 1; s <= sm.nsorc; ++s) {
        if (sm.isortp(s) != 5) continue;
        if (nd.ncsor >= ns.netsolmax) {
            write_line(kListing, " NETSOL: ERROR - NETWORK ARRAY DIMENSIONS TOO SMALL");
            stop();
        }
        ++nd.ncsor;
        sm.ncsora(nd.ncsor) = segment_of(s);
        ns.scurrent(nd.ncsor) = complex(sm.psor2(s), sm.psor3(s));
    }
    const bool networks = nd.ncsor > 0 || nd.nonet > 0;
    if (networks) {
        std::vector<std::pair<int, complex>> voltage_sources;
        for (int s = 1; s <= sm.nsorc; ++s)
            if (sm.isortp(s) == 1) voltage_sources.emplace_back(segment_of(s), complex(sm.psor2(s), sm.psor3(s)));
        // Must come before netsol, whose call to ntsort looks the sources up in this list.
        set_network_voltage_sources(voltage_sources);
        netsol(cur, netcx.currentsvalid);
        const bool print = netcx.netprintoff != 1;
        if (print && ns.neteq > 0) {
            write(kListing, "(///,27X,'- - - STRUCTURE EXCITATION DATA AT NETWORK CONNECTION POINTS - - -')");
            column_heading();
        }
        auto point = [&](int seg, complex v) {
            const complex i = cur(seg), y = i / v, z = 1.0 / y;
            const double p = 0.5 * std::norm(v) * y.real();
            netcx.zinput = z;
            // Power entering the structure is taken off here and power from voltage sources at
            // network ends is added in the second table. Suppressing the print does not skip this
            // sum.
            netcx.pnetwork -= p;
            if (print) row(seg, v, i, z, y, p);
        };
        for (int i = 1; i <= ns.neteq; ++i) point(ns.nteqa(i), ns.rhnt(i));
        for (int i = 1; i <= ns.ntveq; ++i) point(ns.ntveqa(i), ns.vltnet(i));
    } else {
        solve_and_convert(cur);
        ns.ntveq = 0;
    }

    bool heading = false;
    for (int s = 1; s <= sm.nsorc; ++s) {
        const int type = sm.isortp(s);
        if (type != 1 && type != 5) continue;
        if (!heading) {
            write(kListing, "(///,42X,'- - - ANTENNA INPUT PARAMETERS - - -')");
            column_heading();
            heading = true;
        }
        const int seg = segment_of(s);
        netcx.zinseg = seg;
        complex v, i, y;
        bool at_network = false;
        if (type == 1) {
            v = complex(sm.psor2(s), sm.psor3(s));
            i = cur(seg);
            y = i / v;
            for (int q = 1; networks && q <= ns.ntveq; ++q)
                if (ns.ntveqa(q) == seg) {
                    // The source feeds structure and network together: with v = 1, 0.01 A into the
                    // structure and 0.005 A drawn, y is 0.015 and p is 0.0075 W.
                    const complex drawn = ns.rhnt(ns.netsolmax + 1 - q);
                    i += drawn;
                    y += drawn / v;
                    at_network = true;
                }
        } else {
            int k = 1;
            while (k <= ns.nteq && ns.nteqa(k) != seg) ++k;
            // The current is given here and the voltage is the unknown, already converted to volts
            // at the end of netsol.
            v = k <= ns.nteq ? ns.rhnt(k) : complex(0.0);
            i = complex(sm.psor2(s), sm.psor3(s));
            y = i / v;
        }
        const complex z = 1.0 / y;
        const double p = 0.5 * (v * std::conj(y * v)).real();
        netcx.zinput = z;
        netcx.pinput += p;
        if (at_network) netcx.pnetwork += p;
        row(seg, v, i, z, y, p);
    }
    // heading passes on whether the title and columns are already written.
    ex5_input_rows(heading);
}

}  // namespace qir42
