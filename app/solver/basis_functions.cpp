// Junction walks and the coefficient formulas of the segment basis functions.
#include "solver/basis_functions.hpp"

#include <vector>

#include "solver/math.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Per-segment quantities of the coefficient formulas.
struct SegmentTerms {
    real d, sh, ch, sd, cd;
    real omc_member;  // 1 - cos 2d as a junction member computes it
    real omc_own;     // the same quantity as the segment itself computes it
    real aj;          // charge-sharing factor 1 / (ln(1 / (pi a)) - gamma)
};

SegmentTerms terms_of(const GeometryStore& g, int seg) {
    SegmentTerms t;
    t.d = kPi * g.si[seg - 1];
    t.sh = dsin(t.d);
    t.ch = dcos(t.d);
    t.sd = 2 * t.sh * t.ch;
    t.cd = t.ch * t.ch - t.sh * t.sh;
    if (t.d <= 0.015) {
        const real u = 4 * t.d * t.d;
        t.omc_member = t.omc_own = ((0.0013888889 * u - 0.041666666667) * u + 0.5) * u;
    } else {
        t.omc_member = 1 - t.ch * t.ch + t.sh * t.sh;
        t.omc_own = 1 - t.cd;
    }
    t.aj = 1 / (dlog(1 / (kPi * g.bi[seg - 1])) - 0.577215664);
    return t;
}

struct Member {
    int segment;  // 1-based
    real sigma;   // orientation relative to the walked segment
    bool self;    // the segment itself (end on a patch or on the ground plane)
};

// Members of the junction at end `end` (1 or 2) of segment i. False when the codes leave
// the junction open.
bool walk_end(const GeometryStore& g, int i, int end, std::vector<Member>& out) {
    out.clear();
    const int code = end == 1 ? g.icon1[i - 1] : g.icon2[i - 1];
    if (code == 0) return true;
    if (code > kPatchCodeBase) {
        // End on the centre of a patch: locally the wire stands on a conducting sheet, as on
        // the ground plane below, so its junction member is the same mirrored continuation of
        // the segment. With the opposite orientation the member's current would vanish at the
        // patch instead of at its far end, and the wire would end open above the patch.
        out.push_back({i, 1, true});
        return true;
    }
    if (code == i) {
        // End on the ground plane: the junction's member is the segment's image, which
        // continues the wire through the ground in the same sense; its part of the basis
        // function is carried on the segment itself, mirrored (the fill's image pass puts
        // it back below the ground), hence the member is the segment with B negated.
        out.push_back({i, 1, true});
        return true;
    }
    int marker = end == 1 ? -1 : 1;
    real sigma = -1;
    int c = code;
    for (int steps = 0; steps <= g.n; ++steps) {
        const int k = c < 0 ? -c : c;
        if (k == i) return true;
        if (c == 0 || k > g.n) return false;
        if (c > 0) {
            marker = -marker;
            sigma = -sigma;
        }
        out.push_back({k, sigma, false});
        c = marker < 0 ? g.icon1[k - 1] : g.icon2[k - 1];
        if (c > kPatchCodeBase) return false;
    }
    return false;
}

struct RawEntry {
    real a, b, c;
};

RawEntry raw_entry(const GeometryStore& g, const Member& m) {
    const SegmentTerms t = terms_of(g, m.segment);
    RawEntry e{m.sigma * t.aj / t.sd, t.aj / (2 * t.ch), -m.sigma * t.aj / (2 * t.sh)};
    if (m.self) e.b = -e.b;
    return e;
}

// The two junctions of segment i with their sums and the scaling of their entries.
struct Junctions {
    std::vector<Member> end1, end2;
    real pm = 0, pp = 0;
    real qm = 0, qp = 0;
    RawEntry own{-1, 0, 0};

    int nj1() const { return static_cast<int>(end1.size()); }
    int nj2() const { return static_cast<int>(end2.size()); }

    RawEntry scaled(const RawEntry& e, int end) const {
        if (end == 1) return {e.a * qm, e.b * qm, e.c * qm};
        return {-e.a * qp, e.b * qp, -e.c * qp};
    }
};

// Walks both ends and works out the scale factors and the own entry; xi is the end-cap
// factor of the segment itself (0 to ignore the end cap).
bool analyse(const GeometryStore& g, int i, bool use_end_cap, Junctions& j) {
    if (!walk_end(g, i, 1, j.end1) || !walk_end(g, i, 2, j.end2)) return false;
    for (const Member& m : j.end1) {
        const SegmentTerms t = terms_of(g, m.segment);
        j.pm += t.omc_member * t.aj / t.sd;
    }
    for (const Member& m : j.end2) {
        const SegmentTerms t = terms_of(g, m.segment);
        j.pp -= t.omc_member * t.aj / t.sd;
    }
    const SegmentTerms t = terms_of(g, i);
    const real q = kPi * g.bi[i - 1];
    const real xi = use_end_cap ? q * (1 - real(0.5) * q * q) / (1 - q * q) : real(0);
    const real sh = t.sh, ch = t.ch, sd = t.sd, cd = t.cd, omc = t.omc_own, ap = t.aj;
    const real den_d = cd - xi * sd;
    const real pm = j.pm, pp = j.pp;
    if (j.nj1() == 0 && j.nj2() == 0) {
        j.own = {-1, 0, 1 / (ch - xi * sh)};
    } else if (j.nj1() == 0) {
        j.qp = -(omc + xi * sd) / (sd * (ap + xi * pp) + cd * (xi * ap - pp));
        j.own = {-1, (sh + ap * j.qp * (ch - xi * sh)) / den_d, (ch + ap * j.qp * (sh + xi * ch)) / den_d};
    } else if (j.nj2() == 0) {
        j.qm = (omc + xi * sd) / (sd * (ap - xi * pm) + cd * (pm + xi * ap));
        j.own = {-1, (ap * j.qm * (ch - xi * sh) - sh) / den_d, (ch - ap * j.qm * (sh + xi * ch)) / den_d};
    } else {
        const real den = sd * (pm * pp + ap * ap) + cd * (pm * ap - pp * ap);
        j.qm = (ap * omc - pp * sd) / den;
        j.qp = -(ap * omc + pm * sd) / den;
        j.own = {-1, (ap * j.qm + ap * j.qp) * sh / sd, (ap * j.qm - ap * j.qp) * ch / sd};
    }
    return true;
}

void connection_error(RunState& state, const char* format, int segment) {
    state.print(format, segment);
    solver_stop(state, -1);
}

void ensure_capacity(BasisSet& set, int entries) {
    if (set.capacity >= entries && static_cast<int>(set.segment.size()) >= entries) return;
    if (set.capacity < entries) set.capacity = entries;
    const auto size = static_cast<std::size_t>(set.capacity);
    set.segment.resize(size);
    set.const_coef.resize(size);
    set.sin_coef.resize(size);
    set.cos_coef.resize(size);
}

// Appends an entry, keeping one spare entry as the set always has.
void append(BasisSet& set, int segment, real a, real b, real c) {
    const int n = set.count;
    if (n + 1 >= set.capacity) ensure_capacity(set, n + 2);
    ensure_capacity(set, set.capacity);
    set.segment[n] = segment;
    set.const_coef[n] = a;
    set.sin_coef[n] = b;
    set.cos_coef[n] = c;
    set.count = n + 1;
}

bool is_segment_code(int code) { return code != 0 && code <= kPatchCodeBase; }

}  // namespace

void SBF(RunState& state, int i, int is, real& a, real& b, real& c) {
    const GeometryStore& g = state.geometry;
    Junctions j;
    if (!analyse(g, i, true, j))
        connection_error(state, "\n  SBF - SEGMENT CONNECTION ERROR FOR SEGMENT %d", i);
    // Segment is may lie at both junctions (a ring of two segments, or both ends of i on
    // patches or the ground): its parts add.
    a = b = c = 0;
    for (int end = 1; end <= 2; ++end) {
        for (const Member& m : end == 1 ? j.end1 : j.end2) {
            if (m.segment != is) continue;
            const RawEntry e = j.scaled(raw_entry(g, m), end);
            a += e.a;
            b += e.b;
            c += e.c;
        }
    }
    if (is == i) {
        a += j.own.a;
        b += j.own.b;
        c += j.own.c;
    }
}

void TRIO(RunState& state, int j) {
    const GeometryStore& g = state.geometry;
    BasisSet& set = state.basis;
    set.count = 0;
    const int c1 = g.icon1[j - 1], c2 = g.icon2[j - 1];
    real a, b, c;
    if (!is_segment_code(c1) && !is_segment_code(c2)) {
        ensure_capacity(set, 2);
        SBF(state, j, j, a, b, c);
        append(set, j, a, b, c);
        return;
    }
    std::vector<Member> members;
    for (int end = 1; end <= 2; ++end) {
        if (!is_segment_code(end == 1 ? c1 : c2)) continue;
        if (!walk_end(g, j, end, members)) {
            connection_error(state, "\n  TRIO - SEGMENT CONNENTION ERROR FOR SEGMENT %5d", j);
        }
        for (const Member& m : members) {
            if (m.segment == j) continue;
            bool listed = false;
            for (int e = 0; e < set.count; ++e) listed = listed || set.segment[e] == m.segment;
            if (listed) continue;
            SBF(state, m.segment, j, a, b, c);
            append(set, m.segment, a, b, c);
        }
    }
    SBF(state, j, j, a, b, c);
    append(set, j, a, b, c);
}

void TBF(RunState& state, int i, int cap) {
    const GeometryStore& g = state.geometry;
    BasisSet& set = state.basis;
    Junctions j;
    if (!analyse(g, i, cap != 0, j))
        connection_error(state, "\n  TBF - SEGMENT CONNECTION ERROR FOR SEGMENT %5d", i);
    set.count = 0;
    ensure_capacity(set, j.nj1() + j.nj2() + 2);
    for (int end = 1; end <= 2; ++end) {
        for (const Member& m : end == 1 ? j.end1 : j.end2) {
            const RawEntry e = j.scaled(raw_entry(g, m), end);
            append(set, m.segment, e.a, e.b, e.c);
        }
    }
    append(set, i, j.own.a, j.own.b, j.own.c);
}

}  // namespace qir2c::QIR2C_BUILD
