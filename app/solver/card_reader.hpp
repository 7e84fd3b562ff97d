#pragma once
// Splitting a card line into its fields. Geometry cards carry two integers and seven
// reals, command cards four integers and six reals. Fields are counted by occurrence:
// anything that cannot start a number is skipped between fields, a blank or a comma
// ends a field, and fields the line does not supply are 0. A stray character inside a
// field is a data error naming its column.

#include <array>
#include <cstring>
#include <string>

#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

struct GeometryCard {
    char mnemonic[3] = {0, 0, 0};
    int i1 = 0;
    int i2 = 0;
    std::array<real, 7> f{};

    bool is(const char* name) const { return std::strncmp(mnemonic, name, 2) == 0; }
};

struct CommandCard {
    char mnemonic[3] = {0, 0, 0};
    std::array<int, 4> i{};
    std::array<real, 6> f{};

    bool is(const char* name) const { return std::strncmp(mnemonic, name, 2) == 0; }
};

// Reads one geometry card; reports its own errors (-1) and ends the run on XT (0).
GeometryCard readgm(RunState& state);

// Reads one command card the same way (the echo line is written by the caller).
CommandCard read_command_card(RunState& state);

// Writes the XT lines (standard error and listing) naming `where` and ends the run (0).
[[noreturn]] void exit_after_xt(RunState& state, const char* where);

}  // namespace qir2c::QIR2C_BUILD
