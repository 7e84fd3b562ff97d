// Excitation solution and input parameters: see network_solution.hpp.
#include "qir42/solution/network_solution.hpp"

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/control/common_blocks.hpp"
#include "qir42/control/data_modules.hpp"
#include "qir42/control/work_modules.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/factor_solve.hpp"

namespace qir42 {
namespace {

constexpr int kListing = unit_numbers::listing;

void input_parameters_heading() {
    write(kListing, "(///,42X,'- - - ANTENNA INPUT PARAMETERS - - -')");
    write(kListing,
          "(/,3X,'TAG',3X,'SEG.',4X,'VOLTAGE (VOLTS)',9X,'CURRENT (AMPS)',9X,'IMPEDANCE (OHMS)',8X,"
          "'ADMITTANCE (MHOS)',6X,'POWER')");
    write(kListing, "(3X,'NO.',3X,'NO.',4X,'REAL',8X,'IMAG.',3(7X,'REAL',8X,'IMAG.'),5X,'(WATTS)')");
}

}  // namespace

void netwk(array1<complex>& cur) {
    auto& sm = source_mod;
    auto& nd = network_def;
    netcx.pinput = 0.0;
    netcx.pnetwork = 0.0;
    nd.ncsor = 0;
    for (int s = 1; s <= sm.nsorc; ++s)
        if (sm.isortp(s) == 5) ++nd.ncsor;
    if (nd.ncsor > 0 || nd.nonet > 0) {
        write_line(kListing,
                   " NETWK: ERROR - NETWORKS, TRANSMISSION LINES AND CURRENT SOURCES ARE NOT AVAILABLE");
        stop();
    }
    solgf(cur.data());
    cabc(cur);
    network_sol.ntveq = 0;

    bool heading = false;
    for (int s = 1; s <= sm.nsorc; ++s) {
        if (sm.isortp(s) != 1) continue;
        if (!heading) {
            input_parameters_heading();
            heading = true;
        }
        const int seg = static_cast<int>(sm.psor1(s) + 0.5);
        const complex v(sm.psor2(s), sm.psor3(s));
        const complex i = cur(seg);
        const complex y = i / v;
        const complex z = 1.0 / y;
        const double p = 0.5 * (v * std::conj(y * v)).real();
        netcx.zinseg = seg;
        netcx.zinput = z;
        netcx.pinput += p;
        write(kListing, "(2(1X,I5),1P9E12.5)", model_data.itag(seg), seg, v, i, z, y, p);
    }
}

}  // namespace qir42
