// Current at the first end of a segment: see end_current.hpp.
#include "qir42/solution/end_current.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {

// Evaluates the solved current expansion at a segment's first end, half a length before its
// centre, and derives input admittance, impedance and power from it. ex5_input_rows picks the
// matching sources from the table and calls yamit2 for each, so aix, bix and cix must already hold
// the solution for the present excitation. The voltage must not be zero, since the admittance
// divides by it.
void yamit2(int iseg, complex volt, complex& cur1, complex& yin) {
    const complex k = crnt_mod.xks(iseg);
    const double s = 0.5 * model_data.si(iseg);
    // I(-s) = A + B sin(-ks) + C (cos(-ks) - 1).
    cur1 = crnt_mod.aix(iseg) - crnt_mod.bix(iseg) * std::sin(k * s) +
           crnt_mod.cix(iseg) * (std::cos(k * s) - 1.0);
    yin = cur1 / volt;
}

void ex5_input_rows(bool heading_printed) {
    const auto& sm = source_mod;
    constexpr int kListing = unit_numbers::listing;
    for (int s = 1; s <= sm.nsorc; ++s) {
        if (sm.isortp(s) != 4) continue;
        if (!heading_printed) {
            write(kListing, "(///,42X,'- - - ANTENNA INPUT PARAMETERS - - -')");
            write(kListing,
                  "(/,3X,'TAG',3X,'SEG.',4X,'VOLTAGE (VOLTS)',9X,'CURRENT (AMPS)',9X,'IMPEDANCE (OHMS)',8X,"
                  "'ADMITTANCE (MHOS)',6X,'POWER')");
            write(kListing, "(3X,'NO.',3X,'NO.',4X,'REAL',8X,'IMAG.',3(7X,'REAL',8X,'IMAG.'),5X,'(WATTS)')");
            heading_printed = true;
        }
        // The table holds the segment number as a real; adding 0.5 before truncation rounds it, so
        // 11.9999 still gives 12.
        const int seg = static_cast<int>(sm.psor1(s) + 0.5);
        const complex v(sm.psor2(s), sm.psor3(s));
        complex i, y;
        yamit2(seg, v, i, y);
        const complex z = 1.0 / y;
        // Half the real part of voltage times conjugate current, for peak values: 1 V with 0.02 -
        // j0.01 A gives 0.01 W and an impedance of 40 + j20 ohms.
        const double p = 0.5 * (v * std::conj(y * v)).real();
        // Adds to the total already there, so a second call for the same solution would count
        // these sources twice.
        netcx.pinput += p;
        write(kListing, "(1X,I5,' *',I4,1P9E12.5)", model_data.itag(seg), seg, v, i, z, y, p);
    }
}

}  // namespace qir42
