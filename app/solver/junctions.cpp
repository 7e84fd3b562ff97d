// The junction pass of the connection analysis: the ends met at each junction are moved
// to their average point, and junctions of three or more ends are listed.
#include <cstdlib>
#include <vector>

#include "solver/connection_passes.hpp"
#include "solver/geometry_cards.hpp"
#include "solver/walk_forecast.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// One end of a junction list: -k end 1 of segment k, +k end 2 of segment k.
Vec3 list_end(const GeometryStore& g, int entry) {
    return entry < 0 ? end1(g, -entry - 1) : end2(g, entry - 1);
}

void write_junction(RunState& state, const std::vector<int>& ends) {
    if (state.section.junction_count == 0)
        state.print(
            "\n\n    ---------- MULTIPLE WIRE JUNCTIONS ----------\n    JUNCTION  SEGMENTS (- FOR END 1, + "
            "FOR END 2)");
    state.print("\n   %5d      ", ++state.section.junction_count);
    for (std::size_t e = 0; e < ends.size(); ++e) {
        state.print("%5d", ends[e]);
        if ((e + 1) % 20 == 0) state.print("\n              ");
    }
}

// Which segment ends are in the junction list being built: ends[] of a walk are
// marked with the walk's number, so membership costs nothing per step.
struct EndMarks {
    std::vector<int> walk_of_end;  // index 2(k-1) for end 1 of segment k, 2(k-1)+1 for end 2
    int walk = 0;

    static std::size_t index(int entry) {
        return entry < 0 ? 2 * static_cast<std::size_t>(-entry - 1)
                         : 2 * static_cast<std::size_t>(entry - 1) + 1;
    }
    void add(int entry) { walk_of_end[index(entry)] = walk; }
    bool has(int entry) const { return walk_of_end[index(entry)] == walk; }
};

// Walks the chain of connection codes from one end of segment j; the junction is
// handled from its lowest-numbered segment.
void join_junction(RunState& state, int j, bool from_end1, std::vector<int>& ends, EndMarks& marks,
                   const WalkForecast& forecast) {
    GeometryStore& g = state.geometry;
    BasisSet& basis = state.basis;
    const int J = j + 1;
    int side = from_end1 ? -1 : 1;
    int ix = from_end1 ? g.icon1[static_cast<std::size_t>(j)] : g.icon2[static_cast<std::size_t>(j)];
    if (ix == 0 || ix == J || ix > kPatchCodeBase) return;
    if (const int t = forecast.abandon_step(2 * j + (from_end1 ? 0 : 1)); t != 0) {
        // The walk would have listed t - 1 ends beyond its own before giving up.
        if (t >= 2 && basis.capacity <= t) basis.capacity = t + 1;
        return;
    }
    ends.assign(1, side * J);
    ++marks.walk;
    marks.add(side * J);
    Vec3 sum = list_end(g, ends[0]);
    for (;;) {
        if (ix > 0) side = -side;
        const int K = std::abs(ix);
        if (K == J) break;
        if (K < J) return;
        const int c = static_cast<int>(ends.size());
        if (basis.capacity <= c + 1) basis.capacity = c + 2;
        ends.push_back(K * side);
        marks.add(K * side);
        sum = sum + list_end(g, K * side);
        ix = side > 0 ? g.icon2[static_cast<std::size_t>(K - 1)] : g.icon1[static_cast<std::size_t>(K - 1)];
        if (ix == 0 || ix > kPatchCodeBase || ix == K) break;
        const int next = std::abs(ix) * (ix > 0 ? -side : side);
        if (marks.has(next)) break;
    }
    const Vec3 average = sum / real(static_cast<int>(ends.size()));
    for (const int e : ends) {
        if (e < 0) {
            set_end1(g, -e - 1, average);
        } else {
            set_end2(g, e - 1, average);
        }
    }
    if (ends.size() >= 3) write_junction(state, ends);
}

}  // namespace

void junction_pass(RunState& state) {
    std::vector<int> ends;
    EndMarks marks;
    marks.walk_of_end.assign(2 * static_cast<std::size_t>(state.geometry.n), 0);
    const WalkForecast forecast(state.geometry);
    for (int j = 0; j < state.geometry.n; ++j) {
        if ((j & 1023) == 0) state.poll_termination();
        join_junction(state, j, true, ends, marks, forecast);
        join_junction(state, j, false, ends, marks, forecast);
    }
    state.basis.segment.assign(static_cast<std::size_t>(state.basis.capacity), 0);
}

}  // namespace qir2c::QIR2C_BUILD
