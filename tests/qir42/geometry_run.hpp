// Runs the geometry section of a deck held in memory and returns its listing.
#pragma once

#include <string>

#include "qir42/common/stop.hpp"
#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/input/geometry.hpp"

namespace qir42::testing {

struct geometry_run {
    std::string listing;
    bool stopped = false;  // ended by a stop before GE was done
    std::string stop_text;
};

inline geometry_run run_geometry(const std::string& deck) {
    units().close_all();
    units().open_input_text(unit_numbers::deck, deck);
    units().open_output_memory(unit_numbers::listing);
    ninfo.commentcount = 0;
    geometry_run result;
    try {
        datagn();
    } catch (const stop_run& s) {
        result.stopped = true;
        result.stop_text = s.text();
    }
    result.listing = units().memory_text(unit_numbers::listing);
    units().close_all();
    return result;
}

}  // namespace qir42::testing
