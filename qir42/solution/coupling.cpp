// Maximum coupling: see coupling.hpp.
#include "qir42/solution/coupling.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/isegno.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/excitation.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/network_solution.hpp"

namespace qir42 {
namespace {

constexpr int kListing = unit_numbers::listing;

// The current that flows into segment `seg` from its drive: the structure's current
// there and, when the segment is a driven network port, the current the networks draw
// through the same terminals.
complex port_current(const array1<complex>& currents, int seg) {
    const auto& ns = network_sol;
    complex i = currents(seg);
    for (int q = 1; q <= ns.ntveq; ++q)
        if (ns.ntveqa(q) == seg) i += ns.rhnt(ns.netsolmax + 1 - q);
    return i;
}

}  // namespace

void yscmat(int is1, int is2, complex& y11, complex& y21, complex& y12, complex& y22) {
    auto& nd = network_def;
    array1<complex> work;
    if (!work.allocate(std::max(cmarray.neqmax, cmarray.neqmat))) {
        write_line(kListing, " YSCMAT: Error allocating EXCIT");
        stop();
    }
    const bool networks = nd.nonet > 0;
    // A CP card before any excitation finds the network arrays not yet sized by netwk.
    if (networks) alloc_network_sol(source_mod.ncursorc + 2 * nd.nonet);
    const int keep_print = netcx.netprintoff;
    const int keep_ncsor = nd.ncsor;
    complex y[2][2];
    const int segs[2] = {is1, is2};
    for (int d = 0; d < 2; ++d) {
        for (int i = 1; i <= cmarray.neqmat; ++i) work(i) = 0.0;
        sorvt1(segs[d], 1.0, work);
        if (networks) {
            netcx.currentsvalid = 0;
            netcx.netprintoff = 0;
            // Both segments are sources of the network equations, the driven one at 1 V and
            // the other short-circuited at 0 V, so a port of a network at either segment
            // sees the same voltage as the segment.
            std::vector<std::pair<int, complex>> drive = {{segs[d], 1.0}};
            if (is1 != is2) drive.emplace_back(segs[1 - d], 0.0);
            set_network_voltage_sources(drive);
            nd.ncsor = 0;  // the table's current sources are not among the two ports
            netsol(work, 0);
            y[0][d] = port_current(work, is1);
            y[1][d] = port_current(work, is2);
        } else {
            solgf(work.data());
            cabc(work);
            y[0][d] = work(is1);
            y[1][d] = work(is2);
        }
    }
    if (networks) {
        netcx.netprintoff = keep_print;
        netcx.currentsvalid = 0;  // the next excitation forms the network equations again
        nd.ncsor = keep_ncsor;
    }
    y11 = y[0][0];
    y21 = y[1][0];
    y12 = y[0][1];
    y22 = y[1][1];
}

CouplingResult maximum_coupling(complex y11, complex y21, complex y12, complex y22) {
    CouplingResult r;
    const complex p = y12 * y21;
    r.c = std::abs(p) / (2.0 * y11.real() * y22.real() - p.real());
    if (!(r.c >= 0.0 && r.c <= 1.0)) return r;
    r.valid = true;
    const double c = r.c;
    r.gain = c < sp(0.01f) ? 0.5 * (c + 0.25 * c * c * c) : (1.0 - std::sqrt(1.0 - c * c)) / c;
    const complex rho = std::abs(p) > 0.0 ? r.gain * std::conj(p) / std::abs(p) : complex(0.0);
    const complex yl = ((1.0 - rho) / (1.0 + rho) + 1.0) * y22.real() - y22;
    r.zload = 1.0 / yl;
    r.zin = 1.0 / (y11 - p / (y22 + yl));
    return r;
}

void couple(int itag1, int ipos1, int itag2, int ipos2) {
    write(kListing,
          "(///,36X,'- - - ISOLATION DATA - - -',//,6X,'- - COUPLING BETWEEN - -',8X,'MAXIMUM',15X,"
          "'- - - FOR MAXIMUM COUPLING - - -',/,12X,'SEG.',14X,'SEG.',3X,'COUPLING',4X,"
          "'LOAD IMPEDANCE (2ND SEG.)',7X,'INPUT IMPEDANCE',/,2X,'TAG/SEG.',3X,'NO.',4X,'TAG/SEG.',3X,"
          "'NO.',6X,'(DB)',8X,'REAL',9X,'IMAG.',9X,'REAL',9X,'IMAG.')");
    const int j1 = isegno(itag1, ipos1), j2 = isegno(itag2, ipos2);
    complex y11, y21, y12, y22;
    yscmat(j1, j2, y11, y21, y12, y22);
    const CouplingResult r = maximum_coupling(y11, y21, y12, y22);
    if (!r.valid) {
        write(kListing,
              "(' COUPLE: ERROR - COUPLING=',1PE12.5,'; MUST BE BETWEEN',' 0 AND 1.  SEGMENTS:',"
              "2(1X,I4,1X,I4,1X,I5,1X))",
              r.c, itag1, ipos1, j1, itag2, ipos2, j2);
        return;
    }
    const double db = r.gain < sp(1e-20f) ? sp(-999.99f) : 10.0 * std::log10(r.gain);
    write(kListing, "(2(1X,I4,1X,I4,1X,I5,2X),F9.3,2X,2(2X,1PE12.5,1X,E12.5),///)", itag1, ipos1, j1, itag2,
          ipos2, j2, db, r.zload, r.zin);
}

}  // namespace qir42
