// Runs a deck held in memory through the run loop (without the dialogue) in a fresh
// temporary directory, with the listing written to a real file there, and returns the
// listing as it stands after the run's end, with the exit status.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../solution/scratch_directory.hpp"
#include "qir42/common/units.hpp"
#include "qir42/control/run.hpp"

namespace qir42::testing {

struct deck_result {
    std::string listing;
    int status = -1;
    std::vector<std::string> files;  // the contents of the files asked for, in order
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline deck_result run_deck_text(const std::string& deck, neighbour_services& services,
                                 const std::vector<std::string>& keep = {}) {
    ScratchDirectory dir;
    units().close_all();
    units().open_input_text(unit_numbers::deck, deck);
    units().open_output_file(unit_numbers::listing, "listing.txt");
    deck_result r;
    r.status = run_deck(services);
    r.listing = read_file("listing.txt");
    for (const std::string& name : keep) r.files.push_back(read_file(name));
    return r;
}

// The listing lines that contain `needle`.
inline int count_lines(const std::string& text, const std::string& needle) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace qir42::testing
