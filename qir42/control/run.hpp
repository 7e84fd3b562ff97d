// qir42's main program: the start-up dialogue, the constants, the structures of the deck
// and the orderly end of every run.
#pragma once

#include <cstdio>

#include "qir42/control/neighbours.hpp"

namespace qir42 {

// The whole program with the executable's routines; returns the exit status.
int run();

// The same with the dialogue on the given streams and the given neighbour routines.
int run(std::FILE* in, std::FILE* out, neighbour_services& services);

// Everything after the dialogue (deck on unit 2, listing on unit 3), in the stop frame:
// every end flushes and closes every unit and deletes the scratch files of units 11-15.
int run_deck(neighbour_services& services);

}  // namespace qir42
