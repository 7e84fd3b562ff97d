#pragma once
// The benchmarks' standard whole-run structure: dipoles of 20 segments each on a
// 0.55-wavelength square grid, each fed at its centre, swept from 290 MHz in steps of
// 2.5 MHz; the execution card (an RP pattern or XQ) is the caller's.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace solver_bench {

inline std::string dipole_array_deck(int segments, int frequencies, const std::string& execution) {
    const int dipoles = segments / 20;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(dipoles))));
    std::ostringstream deck;
    deck << "CM array of " << dipoles << " dipoles\nCE\n";
    for (int k = 0; k < dipoles; ++k) {
        const double x = 0.55 * (k % side), y = 0.55 * (k / side);
        char card[160];
        std::snprintf(card, sizeof card, "GW %d 20 %.4f %.4f -0.24 %.4f %.4f 0.24 0.002\n", k + 1, x, y, x,
                      y);
        deck << card;
    }
    deck << "GE 0\n";
    for (int k = 0; k < dipoles; ++k) deck << "EX 0 " << k + 1 << " 10 0 1. 0.\n";
    deck << "FR 0 " << frequencies << " 0 0 290. 2.5\n" << execution << "EN\n";
    return deck.str();
}

}  // namespace solver_bench
