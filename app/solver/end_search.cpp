// The end search of the connection analysis: which segment ends touch each other, the
// ground plane or a patch centre. Two points match when their L1 distance is within the
// tolerance of the segment that looks (0.001 of its length).
#include <algorithm>
#include <cmath>

#include "solver/connection_passes.hpp"
#include "solver/end_index.hpp"
#include "solver/geometry_cards.hpp"

namespace qir2c::QIR2C_BUILD {

real l1_distance(Vec3 a, Vec3 b) {
    const long double s = std::fabs(static_cast<long double>(a.x) - static_cast<long double>(b.x)) +
                          std::fabs(static_cast<long double>(a.y) - static_cast<long double>(b.y)) +
                          std::fabs(static_cast<long double>(a.z) - static_cast<long double>(b.z));
    return static_cast<real>(s);
}

namespace {

bool is_finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// What the end searches of one structure share: which segments have finite ends (the
// others can match nothing, and leaving them out keeps a broken structure from making
// the search crawl) and the grid of ends.
struct EndSearch {
    explicit EndSearch(const GeometryStore& g) : finite(finite_segments(g)), index(g, spacing(g)) {}

    static std::vector<char> finite_segments(const GeometryStore& g) {
        std::vector<char> f(static_cast<std::size_t>(g.n));
        for (int k = 0; k < g.n; ++k)
            f[static_cast<std::size_t>(k)] = is_finite(end1(g, k)) && is_finite(end2(g, k));
        return f;
    }
    static real spacing(const GeometryStore& g) {
        std::vector<real> tolerances(static_cast<std::size_t>(g.n));
        for (int k = 0; k < g.n; ++k)
            tolerances[static_cast<std::size_t>(k)] = real(0.001) * norm(end2(g, k) - end1(g, k));
        return EndIndex::spacing_for(tolerances);
    }

    std::vector<char> finite;
    EndIndex index;
};

// Connection code for `end` (end 1 or end 2 of segment i): the first other segment in
// cyclic order after i with an end within the tolerance, its end 1 tried before its end 2.
int find_end_match(const GeometryStore& g, EndSearch& search, int i, Vec3 end, real tolerance, bool is_end1) {
    if (g.n <= 1 || !std::isfinite(tolerance) || !is_finite(end)) return 0;
    // Entries 2k (end 1 of k) and 2k + 1 (end 2 of k) in cyclic order from segment i + 1.
    const int count = 2 * g.n;
    const int start = 2 * ((i + 1) % g.n);
    auto accept = [&](int entry) {
        const int k = entry / 2;
        if (k == i || !search.finite[static_cast<std::size_t>(k)]) return false;
        return l1_distance(end, entry % 2 == 0 ? end1(g, k) : end2(g, k)) <= tolerance;
    };
    int found = search.index.first_near(end, tolerance, start, count, accept);
    if (found == EndIndex::kTooWide) {
        found = EndIndex::kNone;
        for (int d = 0; d < count && found == EndIndex::kNone; ++d) {
            if (accept((start + d) % count)) found = (start + d) % count;
        }
    }
    if (found == EndIndex::kNone) return 0;
    const int k = found / 2 + 1;
    return (found % 2 == 0) == is_end1 ? -k : k;
}
}  // namespace

void wire_pass(RunState& state, int ground_flag) {
    GeometryStore& g = state.geometry;
    EndSearch search(g);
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
                const Vec3 before = end1(g, i);
                g.z[k] = 0;  // later segments see the end on the ground
                search.index.move(2 * i, before, end1(g, i));
                end1_done = true;
            }
        }
        if (!end1_done) g.icon1[k] = find_end_match(g, search, i, end1(g, i), tolerance, true);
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
                const Vec3 before = end2(g, i);
                g.z2[k] = 0;
                search.index.move(2 * i + 1, before, end2(g, i));
                continue;
            }
        }
        g.icon2[k] = find_end_match(g, search, i, end2(g, i), tolerance, false);
    }
}

namespace {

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
    const Vec3 centres[4] = {c + h * t1 + h * t2, c - h * t1 + h * t2, c - h * t1 - h * t2,
                             c + h * t1 - h * t2};
    for (int q = 0; q < 4; ++q) {
        copy_patch(g, p, p + q);
        const auto j = static_cast<std::size_t>(p + q);
        g.patch_x[j] = centres[q].x, g.patch_y[j] = centres[q].y, g.patch_z[j] = centres[q].z;
        g.patch_area[j] = area / 4;
    }
}

}  // namespace

// The first segment (in store order) with an end not yet on a patch that lies at the
// centre within that segment's tolerance (0.001 of its L1 length) takes the patch.
void patch_pass(RunState& state) {
    GeometryStore& g = state.geometry;
    EndSearch search(g);
    std::vector<real> tolerance(static_cast<std::size_t>(g.n));
    real widest = 0;
    for (int k = 0; k < g.n; ++k) {
        const auto s = static_cast<std::size_t>(k);
        tolerance[s] = real(0.001) * l1_distance(end2(g, k), end1(g, k));
        if (search.finite[s]) widest = std::max(widest, tolerance[s]);
    }
    for (int p = 0; p < g.m; ++p) {
        const auto pi = static_cast<std::size_t>(p);
        const Vec3 centre{g.patch_x[pi], g.patch_y[pi], g.patch_z[pi]};
        if (!is_finite(centre)) continue;
        // An end already on a patch stays there: attaching it again would only split the
        // patches under it without end.
        auto takes = [&](int k, bool is_end1) {
            const auto s = static_cast<std::size_t>(k);
            if (!search.finite[s] || (is_end1 ? g.icon1[s] : g.icon2[s]) > kPatchCodeBase) return false;
            return l1_distance(is_end1 ? end1(g, k) : end2(g, k), centre) <= tolerance[s];
        };
        auto accept = [&](int entry) { return takes(entry / 2, entry % 2 == 0); };
        int found = search.index.first_near(centre, widest, 0, 2 * g.n, accept);
        if (found == EndIndex::kTooWide) {
            found = EndIndex::kNone;
            for (int e = 0; e < 2 * g.n && found == EndIndex::kNone; ++e) {
                if (accept(e)) found = e;
            }
        }
        if (found == EndIndex::kNone) continue;
        (found % 2 == 0 ? g.icon1 : g.icon2)[static_cast<std::size_t>(found / 2)] = kPatchCodeBase + p + 1;
        split_patch(state, p);
    }
}

}  // namespace qir2c::QIR2C_BUILD
