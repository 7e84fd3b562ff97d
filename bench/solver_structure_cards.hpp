#pragma once
// Benchmark structures: geometry cards (through GE) read into a fresh run state of the
// double build, listing sent to /dev/null, so a benchmark builds its structure as a deck would.
#include <cstdio>
#include <memory>
#include <string>

#include "solver/geometry_section.hpp"
#include "solver/run_state.hpp"

namespace solver_bench {

inline std::unique_ptr<qir2c::dbl::RunState> state_from_geometry_cards(const std::string& cards) {
    auto state = std::make_unique<qir2c::dbl::RunState>();
    std::FILE* deck = std::tmpfile();
    std::fputs(cards.c_str(), deck);
    std::rewind(deck);
    state->deck.attach(deck);
    state->listing.reset(std::fopen("/dev/null", "w"));
    run_geometry_section(*state);
    return state;
}

}  // namespace solver_bench
