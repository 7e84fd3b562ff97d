// The end of the geometry section (GE): settles the symmetric cell against the ground
// plane, runs the connection passes (end search, patch attachment, junctions), reports
// the symmetry and writes the geometry tables.
#include <cstdlib>

#include "solver/connection_passes.hpp"
#include "solver/geometry_cards.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

void settle_ground_symmetry(RunState& state, int ground_flag) {
    GeometryStore& g = state.geometry;
    if (ground_flag == 0) return;
    state.print("\n\n     GROUND PLANE SPECIFIED.");
    if (ground_flag > 0)
        state.print(
            "\n     WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE INTERPOLATED TO IMAGE IN GROUND PLANE.\n");
    if (g.ipsym == 2) {
        g.np *= 2;
        g.mp *= 2;
    }
    if (std::abs(g.ipsym) < 3) {
        if (g.np > g.n) {
            state.print("\n ERROR: NP > N IN CONECT()");
            state.stop(-1);
        }
        if (g.np == g.n && g.mp == g.m) g.ipsym = 0;
    } else {
        g.np = g.n;
        g.mp = g.m;
        g.ipsym = 0;
    }
}

void report_counts_and_symmetry(RunState& state) {
    const GeometryStore& g = state.geometry;
    state.print("\n\n     TOTAL SEGMENTS USED: %d   SEGMENTS IN A SYMMETRIC CELL: %d   SYMMETRY FLAG: %d",
                g.n, g.np, g.ipsym);
    if (g.m > 0) state.print("\n       TOTAL PATCHES USED: %d   PATCHES IN A SYMMETRIC CELL: %d", g.m, g.mp);
    // An empty structure, or a cell without elements, has no cell count: one cell.
    const std::int64_t cell_size = static_cast<std::int64_t>(g.np) + g.mp;
    const std::int64_t cells = cell_size > 0 ? (static_cast<std::int64_t>(g.n) + g.m) / cell_size : 1;
    if (cells == 1) return;
    if (g.ipsym == 0) {
        state.print("\n  ERROR: IPSYM= 0 IN CONECT()");
        state.stop(-1);
    }
    if (g.ipsym < 0) {
        state.print("\n  STRUCTURE HAS %d FOLD ROTATIONAL SYMMETRY\n", static_cast<int>(cells));
    } else {
        state.print("\n  STRUCTURE HAS %d PLANES OF SYMMETRY\n",
                    cells == 8 ? 3 : static_cast<int>(cells / 2));
    }
}

}  // namespace

void connect_structure(RunState& state, int ground_flag) {
    GeometryStore& g = state.geometry;
    state.basis.capacity = 1;
    settle_ground_symmetry(state, ground_flag);
    if (g.n > 0) {
        g.icon1.assign(static_cast<std::size_t>(g.n) + static_cast<std::size_t>(g.m), 0);
        g.icon2.assign(static_cast<std::size_t>(g.n) + static_cast<std::size_t>(g.m), 0);
        wire_pass(state, ground_flag);
        if (g.m > 0) patch_pass(state);
    }
    report_counts_and_symmetry(state);
    if (g.n > 0) junction_pass(state);
    const auto capacity = static_cast<std::size_t>(state.basis.capacity);
    state.basis.const_coef.assign(capacity, 0);
    state.basis.sin_coef.assign(capacity, 0);
    state.basis.cos_coef.assign(capacity, 0);
    if (g.n > 0) list_segments(state);
    if (g.m > 0) list_patches(state);
    g.neq = g.n + 2 * g.m;
    g.npeq = g.np + 2 * g.mp;
    // The current, pivot and solution arrays sized from neq are made by the stages that
    // own them when the first execution sets up the matrix.
    state.print("\n\n\n");
    state.settings.plot_flags = {0, 0, 0, 0};
}

void card_ge(RunState& state, const GeometryCard& c) {
    if (c.i2 != 0) state.settings.plot_flags[0] = state.settings.plot_flags[1] = 1;
    connect_structure(state, c.i1);
}

}  // namespace qir2c::QIR2C_BUILD
