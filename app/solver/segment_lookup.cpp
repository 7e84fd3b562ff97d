/*
 * Turns a card's tag and position into a 1-based segment number, or writes a data error and ends
 * the run through stop, which throws, so callers get a valid number or no return at all.
 */
#include "solver/segment_lookup.hpp"

namespace qir2c::QIR2C_BUILD {

int segment_by_tag(RunState& state, int tag, int k) {
    if (k <= 0) {
        state.print(
            "\n  CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST NOT BE "
            "ZERO");
        state.stop(-1);
    }
    const GeometryStore& g = state.geometry;
    if (tag == 0) {
        // An absolute number must name an existing segment: later stages index with it.
        if (k > g.n) {
            state.print("\n\n  CHECK DATA, SEGMENT NUMBER %d IS GREATER THAN THE NUMBER OF SEGMENTS %d", k,
                        g.n);
            state.stop(-1);
        }
        return k;
    }
    int found = 0;
    for (int i = 0; i < g.n; ++i) {
        // The count rises on matching tags alone: with tags 1, 2, 2, 3, tag 2 and k = 2 give
        // segment 3. A tag with fewer than k segments ends in the same message as an absent one.
        if (g.itag[static_cast<std::size_t>(i)] == tag && ++found == k) return i + 1;
    }
    state.print("\n\n  NO SEGMENT HAS AN ITAG OF %d", tag);
    state.stop(-1);
}

}  // namespace qir2c::QIR2C_BUILD
