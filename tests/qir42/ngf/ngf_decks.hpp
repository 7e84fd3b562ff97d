// Decks and listing readers shared by the numerical Green's function tests: a WG run
// that stores a structure, a GF run that adds to it, and the full run of the combined
// structure, all through the qir42 executable in one directory.
#pragma once

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../run_loop/executable_run.hpp"

namespace qir42::testing {

// The 21-segment dipole, and a pair of parallel dipoles mirrored in x (two sections).
inline const std::string kDipole = "GW 1 21 0 0 -0.25 0 0 0.25 0.001\n";
inline const std::string kDipolePair = "GW 1 11 0.1 0 -0.25 0.1 0 0.25 0.001\nGX 1 100\n";

// geometry: the stored structure's cards; extra: cards before GE (MX); feed: tag, segment.
inline std::string wg_deck(const std::string& geometry, const std::string& extra, const std::string& feed,
                           const std::string& tail = "") {
    return "CM stored structure\nCE\n" + geometry + extra + "GE\n" + tail + "EX 0 " + feed +
           " 0 1.0 0.0\nFR 0 1 0 0 299.8 0\nXQ 0\nWG\nEN\n";
}
inline std::string gf_deck(const std::string& cards, const std::string& feed,
                           const std::string& gf = "GF\n") {
    return "CE\n" + gf + cards + "GE\nEX 0 " + feed + " 0 1.0 0.0\nXQ 0\nEN\n";
}
inline std::string full_deck(const std::string& geometry, const std::string& feed,
                             const std::string& tail = "") {
    return "CE\n" + geometry + "GE\n" + tail + "EX 0 " + feed + " 0 1.0 0.0\nFR 0 1 0 0 299.8 0\nXQ 0\nEN\n";
}

// Runs a deck in the directory and returns its listing.
inline std::string run_listing(const executable_dir& dir, const std::string& name, const std::string& deck) {
    dir.put(name + ".deck", deck);
    dir.run(name + ".deck\n" + name + ".lst\n");
    return dir.get(name + ".lst");
}

// The antenna input row of the source on segment `seg`, as printed.
inline std::string input_row(const std::string& listing, int seg) {
    std::ostringstream key;
    key.width(6);
    key << seg;
    const std::size_t heading = listing.find("- - - ANTENNA INPUT PARAMETERS - - -");
    if (heading == std::string::npos) return {};
    std::istringstream in(listing.substr(heading));
    for (std::string line; std::getline(in, line);)
        if (line.size() > 12 && line.substr(6, 6) == key.str()) return line;
    return {};
}

struct impedance {
    double r = 0, x = 0;
};
// Fields 5 and 6 of the row (after tag and segment, 12 columns each).
inline impedance input_impedance(const std::string& row) {
    if (row.size() < 12 + 6 * 12) return {1e300, 1e300};
    return {std::atof(row.substr(12 + 4 * 12, 12).c_str()), std::atof(row.substr(12 + 5 * 12, 12).c_str())};
}

inline double relative_difference(impedance a, impedance b) {
    const double dr = a.r - b.r, dx = a.x - b.x;
    return std::sqrt(dr * dr + dx * dx) / std::sqrt(b.r * b.r + b.x * b.x);
}

}  // namespace qir42::testing
