#pragma once
// Handlers of the command cards. Each stores its fields in the run settings; the
// section loop (command_section.cpp) echoes the card and runs an execution when the
// handler asks for one.

#include "solver/card_reader.hpp"
#include "solver/run_state.hpp"

namespace qir2c::QIR2C_BUILD {

// Card groups: a table card that follows a card of another group starts its table anew.
enum CardGroup : int {
    kGroupFrequency = 1,            // FR, KH, EK
    kGroupCoupling = 2,             // CP
    kGroupLoad = 3,                 // LD
    kGroupGround = 4,               // GN
    kGroupExcitation = 5,           // EX
    kGroupNetwork = 6,              // NT, TL
    kGroupExecute = 7,              // XQ after a table card
    kGroupNearField = 8,            // NE, NH
    kGroupSecondMedium = 9,         // GD
    kGroupPattern = 10,             // RP
    kGroupExecuteAfterFields = 11,  // XQ after a field request
};

enum class CardEffect { kNext, kExecute };

CardEffect card_fr(RunState& state, const CommandCard& card);
CardEffect card_ld(RunState& state, const CommandCard& card);
CardEffect card_gn(RunState& state, const CommandCard& card);
CardEffect card_ex(RunState& state, const CommandCard& card);
CardEffect card_nt_tl(RunState& state, const CommandCard& card);
CardEffect card_xq(RunState& state, const CommandCard& card);
CardEffect card_gd(RunState& state, const CommandCard& card);
CardEffect card_rp(RunState& state, const CommandCard& card);
CardEffect card_pt(RunState& state, const CommandCard& card);
CardEffect card_kh(RunState& state, const CommandCard& card);
CardEffect card_ne_nh(RunState& state, const CommandCard& card);
CardEffect card_pq(RunState& state, const CommandCard& card);
CardEffect card_ek(RunState& state, const CommandCard& card);
CardEffect card_cp(RunState& state, const CommandCard& card);
CardEffect card_pl(RunState& state, const CommandCard& card);

}  // namespace qir2c::QIR2C_BUILD
