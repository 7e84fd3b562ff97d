// The command-card handlers: each checks its card, stores its request in the shared
// blocks and growable tables, and moves the run level and the pending action of the
// structure in hand. Faults write their message on the listing and stop the run.
#pragma once

#include "qir42/control/run_state.hpp"
#include "qir42/input/card_reader.hpp"

namespace qir42 {

void rsetex(const command_card& c, run_state& s);
void rsetnt(const command_card& c, run_state& s);  // NT and TL
void rsetis(const command_card& c, run_state& s);
void rsetld(const command_card& c, run_state& s);
void rsetgn(const command_card& c, run_state& s);
void rsetpt(const command_card& c);
void rsetpq(const command_card& c);
void rsetpl(const command_card& c, run_state& s);
void rsetum(const command_card& c, run_state& s);
void rsetnf(const command_card& c, run_state& s);  // NE and NH
void rsetnl(const command_card& c, run_state& s);  // LE and LH
void rsetrp(const command_card& c, run_state& s);
void rsetxq(const command_card& c, run_state& s);
void rsetfr(const command_card& c, run_state& s);
void rsetjn(const command_card& c, run_state& s);
void rsetgd(const command_card& c, run_state& s);
void rsetvc(const command_card& c, run_state& s);
void rsetcp(const command_card& c, run_state& s);

// The XQ skip rule: an XQ 0 that would repeat what was just done is ignored.
bool xq_ignored(const command_card& c, const run_state& s);

}  // namespace qir42
