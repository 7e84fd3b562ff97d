// The power budget of one excitation and the wire and sheath losses it is made of.
#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/control/printers.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"

namespace qir42 {

// Works out where the input power goes. wirlos sums the losses over the segments from the currents
// and wave numbers in crnt_mod, so a solution must be in place, and pwrbgt takes these and the
// network loss from the input power and prints the balance.
void wirlos(double& wire_loss, double& sheath_loss) {
    const auto& md = model_data;
    const auto& zs = zload_sheath;
    const auto& c = crnt_mod;
    wire_loss = 0.0;
    sheath_loss = 0.0;
    if ((zs.nload != 0 || zs.nlodf != 0) && zs.zarray.allocated()) {
        for (int i = 1; i <= md.n; ++i) {
            const double h = (zs.zarray(i) * gnd.k_upper).real();
            if (std::abs(h) >= sp(1e-20f)) wire_loss += h * std::norm(c.cur(i)) * md.si(i);
        }
        // Half of resistance times squared peak current: h = 2, a current of 0.1 and a length of
        // 0.5 add 0.01 to the sum, which becomes 0.005 here.
        wire_loss /= 2.0;
    }
    if ((zs.nins != 0 || zs.ninsf != 0) && zs.brins.allocated()) {
        for (int i = 1; i <= md.n; ++i) {
            // Zero marks a segment without a sheath, and skipping it also keeps the logarithm
            // below from seeing zero.
            if (zs.brins(i) == 0.0) continue;
            const double s = md.si(i);
            const complex ks = c.xks(i);
            const double a = ks.real() * s;
            double p;
            if (std::abs(a) < sp(0.01f)) {
                // Limit of the general form for a short segment: sa and u both tend to 1, so the
                // cix term vanishes and the bix term keeps a factor of 1. It avoids dividing by a
                // zero a.
                p = s * std::norm(ks) * std::norm(c.bix(i));
            } else {
                const double b = ks.imag() * s;
                const double u = std::abs(b) > sp(0.001f) ? std::sinh(b) / b : 1.0;
                const double sa = std::sin(a) / a;
                p = ((u - sa) * std::norm(c.cix(i)) + (u + sa) * std::norm(c.bix(i))) * s * 0.5 *
                    std::norm(ks);
            }
            // The minus sign makes the loss positive when ceins has a negative imaginary part and
            // brins exceeds bi.
            sheath_loss += p * (-1.0 / (gnd.omega * sp(1.1126e-10f))) * zs.ceins(i).imag() *
                           std::log(zs.brins(i) / md.bi(i)) / std::norm(zs.ceins(i));
        }
    }
}

double pwrbgt(double pinput, double pnetwork) {
    double wire = 0.0, sheath = 0.0;
    wirlos(wire, sheath);
    const double loss = wire + sheath;
    // The radiated power is the remainder, not an integral of the pattern: 2 W in, 0.2 W in
    // networks and 0.1 W of loss leave 1.7 W, an efficiency of 85 percent.
    const double radiated = pinput - pnetwork - loss;
    const double efficiency = radiated * 100.0 / pinput;
    constexpr int kListing = unit_numbers::listing;
    write(kListing,
          "(///,40X,'- - - POWER BUDGET - - -',//,43X,'INPUT POWER   =',1PE11.4,' WATTS',/,43X,'RADIATED "
          "POWER=',E11.4,' WATTS',/ ,43X,  'WIRE LOSS     =',E11.4,' WATTS')",
          pinput, radiated, wire);
    if (sheath > 0.0) write(kListing, "(43X,'SHEATH LOSS   =',1PE11.4,' WATTS')", sheath);
    if (pnetwork > 0.0) write(kListing, "(43X,'NETWORK LOSS  =',1PE11.4,' WATTS')", pnetwork);
    write(kListing, "(43X,'EFFICIENCY    =',F7.2,' PERCENT')", efficiency);
    return loss;
}

}  // namespace qir42
