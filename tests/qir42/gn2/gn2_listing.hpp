// Runs a deck through the qir42 executable in a test directory and reads the listing
// back: its lines, and the rows of the near-field, ground-wave, pattern and current
// tables as complex values.
#pragma once

#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../run_loop/executable_run.hpp"

namespace qir42::testing {

struct run_output {
    int status = -1;
    std::string listing;
};

inline run_output run(const executable_dir& dir, const std::string& deck) {
    dir.put("gn2.deck", deck);
    const process_result r = dir.run("gn2.deck\ngn2.lst\n");
    return {r.status, dir.get("gn2.lst")};
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

inline std::complex<double> polar_deg(double magnitude, double degrees) {
    return std::polar(magnitude, degrees * std::acos(-1.0) / 180.0);
}

// One row of a table of three located complex values (near fields, ground-wave fields).
struct located_row {
    double position[3];
    std::complex<double> value[3];
};

// The rows of every block whose heading contains `heading`: the lines after it that hold
// three coordinates and three magnitude-phase pairs.
inline std::vector<located_row> located_rows(const std::string& listing, const std::string& heading) {
    std::vector<located_row> rows;
    const auto lines = lines_of(listing);
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.find(heading) != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        // The next card or the next block heading (the column headings name LOCATION).
        if (line.find("INPUT LINE") != std::string::npos ||
            (line.find("- - -") != std::string::npos && line.find("LOCATION") == std::string::npos)) {
            inside = false;
            continue;
        }
        double v[9];
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7], &v[8]) != 9)
            continue;
        located_row r{};
        for (int i = 0; i < 3; ++i) {
            r.position[i] = v[i];
            r.value[i] = polar_deg(v[3 + 2 * i], v[4 + 2 * i]);
        }
        rows.push_back(r);
    }
    return rows;
}

// E(THETA) of the pattern row at theta, phi (the last four columns: E(THETA), E(PHI)).
inline std::complex<double> pattern_e_theta(const std::string& listing, double theta, double phi) {
    for (const std::string& line : lines_of(listing)) {
        std::istringstream in(line);
        double th, ph, v, h, t, ratio, tilt, em, ep, fm, fp;
        std::string sense;
        if (!(in >> th >> ph >> v >> h >> t >> ratio >> tilt >> sense >> em >> ep >> fm >> fp)) continue;
        if (std::abs(th - theta) < 0.01 && std::abs(ph - phi) < 0.01) return polar_deg(em, ep);
    }
    return {};
}

// The current of segment `seg` in the CURRENTS AND LOCATION table (real, imaginary columns).
inline std::complex<double> segment_current(const std::string& listing, int seg) {
    const std::size_t table = listing.find("- - - CURRENTS AND LOCATION - - -");
    if (table == std::string::npos) return {};
    for (const std::string& line : lines_of(listing.substr(table))) {
        int s, tag;
        double x, y, z, len, re, im, mag, ph;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf %lf %lf %lf %lf", &s, &tag, &x, &y, &z, &len,
                        &re, &im, &mag, &ph) == 10 &&
            s == seg)
            return {re, im};
    }
    return {};
}

}  // namespace qir42::testing
