// Runs one frequency of a wire structure in the main program's order with the LD and
// IS tables (and any other card state) set by the caller: setgnd, inset, xkset, the
// loading heading and load,
// jnqset, fblock, cmset, factrs; then etmns and netwk for the source table in hand.
#pragma once

#include <functional>
#include <vector>

#include "wire_structure.hpp"

namespace qir42::testing {

struct LoadEntry {
    int type, tag, first, last;
    double r, l, c;
};
struct SheathEntry {
    int tag, first, last;
    double epsr, sigma, radius;
};

// The LD and IS tables.
void set_loads(const std::vector<LoadEntry>& loads);
void set_sheaths(const std::vector<SheathEntry>& sheaths);

// One voltage source of 1 V on segment `feed`.
void single_voltage_source(int feed);

// Fills and factors the structure in model_data at run.fmhz with the tables as set.
void fill_and_factor(const RunSettings& run);

// fill_and_factor, then etmns and netwk: the input impedance of the last source row.
complex solve_loaded(const RunSettings& run);

}  // namespace qir42::testing
