// The run state that the main program keeps for the structure in hand: how far the
// solution of the current frequency has progressed (run level) and what the next
// execution ends in (pending action), with the per-structure counters.
#pragma once

#include <cstdint>

namespace qir42 {

// Pending-action codes of the command cards.
namespace pending {
constexpr int none = 1;           // FR, JN, VC, UM, PL; start of a structure
constexpr int sheaths = 2;        // IS
constexpr int loads = 3;          // LD
constexpr int ground = 4;         // GN, GD, and after a PS printout
constexpr int sources = 5;        // EX
constexpr int networks = 6;       // NT, TL
constexpr int currents_only = 7;  // XQ 0 while the code is 7 or less
constexpr int near_grid = 8;      // NE, NH
constexpr int near_line = 9;      // LE, LH
constexpr int pattern = 10;       // RP
constexpr int execute = 11;       // XQ 0 while the code is above 7
constexpr int write_ngf = 12;     // WG
constexpr int coupling = 13;      // CP
constexpr int lengths = 14;       // PS
}  // namespace pending

struct run_state {
    int runlevel = 1;
    int pendingaction = pending::none;
    int normflag = 0;
    std::int64_t ngfreserve = 0;
    int lastextype = 0;
    int freqindex = 1;
    int cardcount = 0;
    int excount = 0;
    double loss = 0.0;     // ohmic loss of the last power budget, passed to rdpat
    double run_start = 0;  // CPU seconds at the start of the run
};

// Lowers the run level to `level` when it is higher.
inline void lower_level(run_state& s, int level) {
    if (s.runlevel > level) s.runlevel = level;
}

}  // namespace qir42
