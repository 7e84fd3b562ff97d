// The geometry loop: reads geometry cards and sends each to its handler until GE.
#include "solver/geometry_section.hpp"

#include <climits>

#include "solver/geometry_cards.hpp"
#include "solver/shared/solver_exit.hpp"

namespace qir2c::QIR2C_BUILD {

// Handlers may rely on this not returning, because stop ends the run.
void geometry_card_error(RunState& state) {
    state.print("\n  GEOMETRY DATA CARD ERROR");
    state.stop(-1);
}

void require_count(RunState& state, int count, int minimum) {
    if (count < minimum) {
        state.print("\n  GEOMETRY DATA CARD ERROR:\n  COUNT %d IS BELOW %d", count, minimum);
        state.stop(-1);
    }
}

// For example, tag 2147483647 raised by 1 gives 2147483648, which fits the 64-bit sum but exceeds
// INT_MAX, so the run stops before the narrowing cast.
int copied_tag(RunState& state, int tag, std::int64_t increment) {
    if (tag == 0) return 0;
    const std::int64_t raised = tag + increment;
    if (raised < INT_MIN || raised > INT_MAX) {
        state.print("\n  GEOMETRY DATA CARD ERROR:\n  TAG %lld IS OUTSIDE THE INTEGER RANGE",
                    static_cast<long long>(raised));
        state.stop(-1);
    }
    return static_cast<int>(raised);
}

// `count` is the new total, not an increment. Segments and patches share one limit, so the patches
// already stored are added, and the check comes before the cast to int and the allocation.
void grow_segments(RunState& state, std::int64_t count) {
    state.check_element_count(count + state.geometry.m);
    state.geometry.resize_segments(static_cast<int>(count));
}

void grow_patches(RunState& state, std::int64_t count) {
    state.check_element_count(count + state.geometry.n);
    state.geometry.resize_patches(static_cast<int>(count));
}

// Both indices must already exist: nothing grows here and m is unchanged, so callers grow the
// arrays first.
void copy_patch(GeometryStore& g, int from, int to) {
    const auto f = static_cast<std::size_t>(from);
    const auto t = static_cast<std::size_t>(to);
    // Every per-patch array has to be in this list, or the copy would keep a stale value in the
    // one left out.
    for (auto* a : {&g.patch_x, &g.patch_y, &g.patch_z, &g.t1x, &g.t1y, &g.t1z, &g.t2x, &g.t2y, &g.t2z,
                    &g.patch_area, &g.patch_sign}) {
        (*a)[t] = (*a)[f];
    }
}

namespace {

void write_structure_heading(RunState& state) {
    state.print(
        "\n\n\n                               -------- STRUCTURE SPECIFICATION --------\n"
        "                                     COORDINATES MUST BE INPUT IN\n"
        "                                     METERS OR BE SCALED TO METERS\n"
        "                                     BEFORE STRUCTURE INPUT IS ENDED\n");
    state.print(
        "\n  WIRE                                                                                 SEG FIRST  "
        "LAST  TAG"
        "\n   No:        X1         Y1         Z1         X2         Y2         Z2       RADIUS   No:   SEG  "
        " SEG  No:");
}

// Echoes the card as it was read, both integers and seven reals, so the user can find it in the
// deck.
void unrecognised_card(RunState& state, const GeometryCard& c) {
    state.print("\n  GEOMETRY DATA CARD ERROR");
    state.print("\n %2s %3d %5d %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f", c.mnemonic, c.i1, c.i2,
                pd(c.f[0]), pd(c.f[1]), pd(c.f[2]), pd(c.f[3]), pd(c.f[4]), pd(c.f[5]), pd(c.f[6]));
    state.stop(-1);
}

// SP and SM are the cards an SC follows, so an SC that reaches the card loop itself is an error.
void card_sc_alone(RunState& state, const GeometryCard&) {
    state.print("\n  PATCH DATA ERROR");
    state.stop(-1);
}

void card_gf(RunState&, const GeometryCard&) { solver_exit(kExitNgfNotSupported); }

// Pairs a mnemonic with its handler; all handlers share one signature so that the loop can call
// them through the table.
struct GeometryHandler {
    const char* mnemonic;
    void (*handle)(RunState&, const GeometryCard&);
};

// Searched in this order; the first match wins.
constexpr GeometryHandler kGeometryCards[] = {
    {"GW", card_gw}, {"GX", card_gx},       {"GR", card_gr}, {"GS", card_gs},
    {"GE", card_ge}, {"GM", card_gm},       {"SP", card_sp}, {"SM", card_sm},
    {"GA", card_ga}, {"SC", card_sc_alone}, {"GH", card_gh}, {"GF", card_gf},
};

}  // namespace

void run_geometry_section(RunState& state) {
    for (;;) {
        const GeometryCard card = readgm(state);
        // The flag lives in the run state, so the heading is printed once, after the first card is
        // read, until something sets the flag again.
        if (state.section.first_card) {
            state.section.first_card = false;
            write_structure_heading(state);
        }
        const GeometryHandler* handler = nullptr;
        for (const GeometryHandler& h : kGeometryCards) {
            if (card.is(h.mnemonic)) {
                handler = &h;
                break;
            }
        }
        // Does not return, so the handler is not null below.
        if (handler == nullptr) unrecognised_card(state, card);
        handler->handle(state, card);
        // Tested after the call, so the GE handler has finished its work before the section ends.
        if (card.is("GE")) return;
    }
}

}  // namespace qir2c::QIR2C_BUILD
