// The end of the geometry section (GE): settles the symmetric cell against the ground
// plane, finds which segment ends touch each other, the ground or a patch centre
// (splitting such patches in four), reports the symmetry, and moves the ends of every
// junction to their common average point before the geometry tables are written.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "solver/geometry_cards.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Sums of three absolute values are formed in extended precision before comparison.
real l1_distance(Vec3 a, Vec3 b) {
    const long double s = std::fabs(static_cast<long double>(a.x) - static_cast<long double>(b.x)) +
                          std::fabs(static_cast<long double>(a.y) - static_cast<long double>(b.y)) +
                          std::fabs(static_cast<long double>(a.z) - static_cast<long double>(b.z));
    return static_cast<real>(s);
}

void settle_ground_symmetry(RunState& state, int ground_flag) {
    GeometryStore& g = state.geometry;
    if (ground_flag == 0) return;
    state.print("\n\n     GROUND PLANE SPECIFIED.");
    if (ground_flag > 0)
        state.print("\n     WHERE WIRE ENDS TOUCH GROUND, CURRENT WILL BE INTERPOLATED TO IMAGE IN GROUND PLANE.\n");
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

bool is_finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Segments whose ends are all finite numbers; the others can match nothing, and
// leaving them out keeps a broken structure from making the search crawl.
std::vector<char> finite_segments(const GeometryStore& g) {
    std::vector<char> finite(static_cast<std::size_t>(g.n));
    for (int k = 0; k < g.n; ++k) finite[static_cast<std::size_t>(k)] = is_finite(end1(g, k)) && is_finite(end2(g, k));
    return finite;
}

// Connection code of end 1 (or end 2) of segment i found among the other segments.
int find_end_match(const GeometryStore& g, const std::vector<char>& finite, int i, Vec3 end, real tolerance,
                   bool is_end1) {
    if (g.n <= 1 || !std::isfinite(tolerance) || !is_finite(end)) return 0;
    for (int step = 1; step < g.n; ++step) {
        const int k = (i + step) % g.n;
        if (!finite[static_cast<std::size_t>(k)]) continue;
        if (l1_distance(end, end1(g, k)) <= tolerance) return is_end1 ? -(k + 1) : k + 1;
        if (l1_distance(end, end2(g, k)) <= tolerance) return is_end1 ? k + 1 : -(k + 1);
    }
    return 0;
}

void wire_pass(RunState& state, int ground_flag) {
    GeometryStore& g = state.geometry;
    const std::vector<char> finite = finite_segments(g);
    for (int i = 0; i < g.n; ++i) {
        if ((i & 1023) == 0) state.poll_termination();
        const auto k = static_cast<std::size_t>(i);
        const real tolerance = real(0.001) * norm(end2(g, i) - end1(g, i));
        g.icon1[k] = 0;
        g.icon2[k] = 0;
        bool end1_done = false;
        if (ground_flag > 0) {
            if (g.z[k] <= -tolerance) {
                state.print("\n  GEOMETRY DATA ERROR -- SEGMENT %d EXTENDS BELOW GROUND", i + 1);
                state.stop(-1);
            }
            if (g.z[k] <= tolerance) {
                g.icon1[k] = i + 1;
                g.z[k] = 0;
                end1_done = true;
            }
        }
        if (!end1_done) g.icon1[k] = find_end_match(g, finite, i, end1(g, i), tolerance, true);
        if (ground_flag > 0) {
            if (g.z2[k] <= -tolerance) {
                state.print("\n  GEOMETRY DATA ERROR -- SEGMENT %d EXTENDS BELOW GROUND", i + 1);
                state.stop(-1);
            }
            if (g.z2[k] <= tolerance) {
                if (g.icon1[k] == i + 1) {
                    state.print("\n  GEOMETRY DATA ERROR -- SEGMENT %d LIES IN GROUND PLANE", i + 1);
                    state.stop(-1);
                }
                g.icon2[k] = i + 1;
                g.z2[k] = 0;
                continue;
            }
        }
        g.icon2[k] = find_end_match(g, finite, i, end2(g, i), tolerance, false);
    }
}

void split_patch(RunState& state, int p) {
    GeometryStore& g = state.geometry;
    state.check_element_count(static_cast<std::int64_t>(g.n) + g.m + 3);
    const auto i = static_cast<std::size_t>(p);
    const Vec3 c{g.patch_x[i], g.patch_y[i], g.patch_z[i]};
    const Vec3 t1{g.t1x[i], g.t1y[i], g.t1z[i]};
    const Vec3 t2{g.t2x[i], g.t2y[i], g.t2z[i]};
    const real area = g.patch_area[i];
    const real h = dsqrt(area / 4) * real(0.5);
    g.insert_patches(p + 1, 3);
    if (p + 1 <= g.mp) g.mp += 3;
    const Vec3 centres[4] = {c + h * t1 + h * t2, c - h * t1 + h * t2, c - h * t1 - h * t2, c + h * t1 - h * t2};
    for (int q = 0; q < 4; ++q) {
        copy_patch(g, p, p + q);
        const auto j = static_cast<std::size_t>(p + q);
        g.patch_x[j] = centres[q].x, g.patch_y[j] = centres[q].y, g.patch_z[j] = centres[q].z;
        g.patch_area[j] = area / 4;
    }
}

void patch_pass(RunState& state) {
    GeometryStore& g = state.geometry;
    const std::vector<char> finite = finite_segments(g);
    for (int p = 0; p < g.m; ++p) {
        const Vec3 centre{g.patch_x[static_cast<std::size_t>(p)], g.patch_y[static_cast<std::size_t>(p)],
                          g.patch_z[static_cast<std::size_t>(p)]};
        if (!is_finite(centre)) continue;
        const int code = kPatchCodeBase + p + 1;
        bool attached = false;
        for (int k = 0; k < g.n && !attached; ++k) {
            const auto s = static_cast<std::size_t>(k);
            if (!finite[s]) continue;
            const real tolerance = real(0.001) * l1_distance(end2(g, k), end1(g, k));
            // An end already on a patch stays there: attaching it again would only split
            // the patches under it without end.
            if (g.icon1[s] <= kPatchCodeBase && l1_distance(end1(g, k), centre) <= tolerance) {
                g.icon1[s] = code;
                attached = true;
            } else if (g.icon2[s] <= kPatchCodeBase && l1_distance(end2(g, k), centre) <= tolerance) {
                g.icon2[s] = code;
                attached = true;
            }
        }
        if (attached) split_patch(state, p);
    }
}

void report_counts_and_symmetry(RunState& state) {
    const GeometryStore& g = state.geometry;
    state.print("\n\n     TOTAL SEGMENTS USED: %d   SEGMENTS IN A SYMMETRIC CELL: %d   SYMMETRY FLAG: %d", g.n, g.np,
                g.ipsym);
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
        state.print("\n  STRUCTURE HAS %d PLANES OF SYMMETRY\n", cells == 8 ? 3 : static_cast<int>(cells / 2));
    }
}

// One end of a junction list: -k end 1 of segment k, +k end 2 of segment k.
Vec3 list_end(const GeometryStore& g, int entry) {
    return entry < 0 ? end1(g, -entry - 1) : end2(g, entry - 1);
}

void write_junction(RunState& state, const std::vector<int>& ends) {
    if (state.section.junction_count == 0)
        state.print("\n\n    ---------- MULTIPLE WIRE JUNCTIONS ----------\n    JUNCTION  SEGMENTS (- FOR END 1, + FOR END 2)");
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
        return entry < 0 ? 2 * static_cast<std::size_t>(-entry - 1) : 2 * static_cast<std::size_t>(entry - 1) + 1;
    }
    void add(int entry) { walk_of_end[index(entry)] = walk; }
    bool has(int entry) const { return walk_of_end[index(entry)] == walk; }
};

// Walks the chain of connection codes from one end of segment j; the junction is
// handled from its lowest-numbered segment.
void join_junction(RunState& state, int j, bool from_end1, std::vector<int>& ends, EndMarks& marks) {
    GeometryStore& g = state.geometry;
    BasisSet& basis = state.basis;
    const int J = j + 1;
    int side = from_end1 ? -1 : 1;
    int ix = from_end1 ? g.icon1[static_cast<std::size_t>(j)] : g.icon2[static_cast<std::size_t>(j)];
    if (ix == 0 || ix == J || ix > kPatchCodeBase) return;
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

void junction_pass(RunState& state) {
    std::vector<int> ends;
    EndMarks marks;
    marks.walk_of_end.assign(2 * static_cast<std::size_t>(state.geometry.n), 0);
    for (int j = 0; j < state.geometry.n; ++j) {
        if ((j & 1023) == 0) state.poll_termination();
        join_junction(state, j, true, ends, marks);
        join_junction(state, j, false, ends, marks);
    }
    state.basis.segment.assign(static_cast<std::size_t>(state.basis.capacity), 0);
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
