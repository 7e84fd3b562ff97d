// GN2 ground set-up: see gn2_ground_setup.hpp.
#include "qir42/ground/gn2_ground_setup.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/gn2_blocks.hpp"
#include "qir42/ground/ground_table_file.hpp"

namespace qir42 {

void gn2_setgnd(complex eps_ground, complex eps_upper) {
    if (std::abs(eps_upper - 1.0) > sp(1e-6f)) {
        write_line(
            unit_numbers::listing,
            " SETGND: ERROR - GN2 GROUND NEEDS FREE SPACE ABOVE IT (NO UM CARD); USE GN 3 FOR TWO MEDIA");
        stop();
    }
    constexpr double kTwoPi = 6.2831853071796;
    gnrzz.epsc = eps_ground;
    gnrzz.ck1 = kTwoPi * std::sqrt(eps_ground);
    gnrzz.ck2 = kTwoPi * std::sqrt(eps_upper);
    gparm.ground_k = gnrzz.ck1;
    gparm.ground_k_sq = gnrzz.ck1 * gnrzz.ck1;
    gparm.upper_k = gnrzz.ck2;
    gparm.upper_k_sq = gnrzz.ck2 * gnrzz.ck2;
    // The provider derives its own constants (ck1, ck2 with its 2 pi) on every call, so a
    // frequency's values never depend on the frequencies before it.
    gndino(eps_ground, 21);
}

}  // namespace qir42
