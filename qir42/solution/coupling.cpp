// Maximum coupling: see coupling.hpp.
#include "qir42/solution/coupling.hpp"

#include <cmath>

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

bool is_network_port(int seg) {
    const auto& nd = network_def;
    for (int j = 1; j <= nd.nonet; ++j)
        if (nd.iseg1(j) == seg || nd.iseg2(j) == seg) return true;
    return false;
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
    if (networks) {
        // A port driven through the coupling request would need the network solution
        // to treat it as a driven connection point, which it takes from the source table.
        if (is_network_port(is1) || is_network_port(is2)) {
            write_line(kListing, " YSCMAT: ERROR - COUPLING SEGMENTS MAY NOT BE NETWORK PORTS");
            stop();
        }
        // The network arrays are sized by netwk; a CP card before any excitation finds them absent.
        alloc_network_sol(source_mod.ncursorc + 2 * nd.nonet);
    }
    const int keep_print = netcx.netprintoff;
    const int keep_nvsor = nd.nvsor, keep_ncsor = nd.ncsor;
    complex y[2][2];
    const int segs[2] = {is1, is2};
    for (int d = 0; d < 2; ++d) {
        for (int i = 1; i <= cmarray.neqmat; ++i) work(i) = 0.0;
        sorvt1(segs[d], 1.0, work);
        if (networks) {
            netcx.currentsvalid = 0;
            netcx.netprintoff = 0;
            nd.nvsor = 0;  // the drive is in the right-hand side; no source counts as a port
            nd.ncsor = 0;
            netsol(work, 0);
        } else {
            solgf(work.data());
            cabc(work);
        }
        y[0][d] = work(is1);
        y[1][d] = work(is2);
    }
    if (networks) {
        netcx.netprintoff = keep_print;
        netcx.currentsvalid = 0;  // the next excitation forms the network equations again
        nd.nvsor = keep_nvsor;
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
