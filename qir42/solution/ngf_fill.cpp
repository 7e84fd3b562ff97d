// cmngf: the parts B, C and D of the partitioned matrix, by row blocks of old equations
// (B) and by blocks of new equations (C, D). See ngf_partition.hpp.
#include <algorithm>
#include <vector>

#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/matrix_fill.hpp"
#include "qir42/solution/ngf_partition.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {

// Fills the three matrix parts that couple old and new unknowns, using one numbering of the new
// unknowns: new segments, new patch pairs, joined old segments, then joined old patches. For each
// source segment the basis-function list in segj_mod is built, renumbered in place to matrix
// positions and handed to the cmww and cmws fills. That list is shared state, so it must be
// rebuilt before each new source. cmngf runs the row blocks of B first and the blocks of C and D
// after them; for ICASX below 3 the first pass also puts the new segments' share into D.
ngf_counts ngf_counts::current() {
    const auto& md = model_data;
    const auto& sj = segj_mod;
    ngf_counts c{};
    c.n1 = md.n1;
    c.n = md.n;
    c.m1 = md.m1;
    c.m = md.m;
    c.neq = md.n1 + 2 * md.m1;
    // With 3 new segments, 1 new patch, nscon 2 and npcon 1, neq2 is 3 + 2 + 2 + 2 = 9, t is 5 and
    // pc0 is 7. The joined segments then take unknowns 6 and 7, and the joined patch takes 8 and
    // 9.
    c.neq2 = (md.n - md.n1) + 2 * (md.m - md.m1) + sj.nscon + 2 * sj.npcon;
    c.new_segments = md.n - md.n1;
    c.t = c.neq2 - sj.nscon - 2 * sj.npcon;
    c.pc0 = c.neq2 - 2 * sj.npcon;
    return c;
}

namespace {

struct entry {
    int seg;
    complex a, b, c;
};

// The junction list in segj_mod, kept only where keep() answers a unknown number (> 0).
template <class Map>
void remap_list(Map keep) {
    // The list is compacted in place. This works because l never passes e, so an entry is read
    // before its slot can be overwritten. A result of 0 or less from keep drops the entry.
    auto& sj = segj_mod;
    int l = 0;
    for (int e = 1; e <= sj.jsno; ++e) {
        const int u = keep(sj.jco(e));
        if (u <= 0) continue;
        ++l;
        sj.jco(l) = u;
        sj.ax(l) = sj.ax(e);
        sj.bx(l) = sj.bx(e);
        sj.cx(l) = sj.cx(e);
    }
    sj.jsno = l;
}

// New segment J: its basis functions, old joined segments become their connection unknowns.
void new_segment_list(int j, const ngf_counts& c) {
    trio(j);
    // An old segment in this list must have a non-zero iconx: zero would give t, which is not a
    // connection unknown.
    remap_list([&](int s) { return s < c.n1 + 1 ? c.t + model_data.iconx(s) : s - c.n1; });
}

std::vector<entry> saved_list() {
    // A copy is needed because the caller overwrites the list in segj_mod with single entries
    // while it walks through these.
    const auto& sj = segj_mod;
    std::vector<entry> v;
    for (int e = 1; e <= sj.jsno; ++e) v.push_back({sj.jco(e), sj.ax(e), sj.bx(e), sj.cx(e)});
    return v;
}

void zero(complex* a, std::int64_t count) { std::fill(a, a + count, complex(0.0)); }

int width(int b, int count, int per, int last) { return b == count ? last : per; }

// One row block of B: old equations r0 + 1 .. r0 + nr, stored at b with leading ldb.
void fill_b_block(complex* b, int ldb, int r0, int nr, complex* d, bool with_d, const ngf_counts& c) {
    const auto& md = model_data;
    const auto& sj = segj_mod;
    // The row block may straddle the border between segment and patch equations, so it is split in
    // two. With n1 10, m1 3, r0 8 and nr 4, segment equations 9 to 10 go to the first two rows,
    // and equations 11 to 12 become patch equations 1 to 2, stored from bp = b + 2.
    const int i1 = r0 + 1, i2 = std::min(r0 + nr, c.n1);
    const bool segs = i1 <= i2;
    const int e1 = std::max(r0 + 1, c.n1 + 1), e2 = std::min(r0 + nr, c.n1 + 2 * c.m1);
    const bool pats = e1 <= e2;
    const int p1 = e1 - c.n1, p2 = e2 - c.n1;
    complex* bp = b + (e1 - r0 - 1);
    const fill_target seg_t{b, ldb, b, ldb, 0};
    const fill_target pat_t{bp, ldb, bp, ldb, 0};
    const fill_target d_seg{d, c.neq2, d, c.neq2, 1};
    complex* dp = d + static_cast<std::int64_t>(c.new_segments) * c.neq2;
    const fill_target d_pat{dp, c.neq2, dp, c.neq2, 1};

    for (int j = c.n1 + 1; j <= c.n; ++j) {
        new_segment_list(j, c);
        if (segs) cmww(j, i1, i2, seg_t);
        if (pats) cmws(j, p1, p2, pat_t);
        // The list for segment j is the same for old and new equations, so D is filled here while
        // it is at hand. These calls cover all of D's new-segment and new-patch equations, not
        // just the rows of this block.
        if (with_d) {
            cmww(j, c.n1 + 1, c.n, d_seg);
            if (c.m > c.m1) cmws(j, 2 * c.m1 + 1, 2 * c.m, d_pat);
        }
    }
    for (int k = 1; k <= sj.nscon; ++k) {
        const int s = sj.iscon(k);
        trio(s);
        // On a joined old segment, the parts that belong to new or connection unknowns go into B.
        // Parts of unjoined old segments are dropped, since their basis functions are old unknowns
        // and have no column in B.
        remap_list([&](int j) {
            if (j > c.n1) return j - c.n1;
            return md.iconx(j) != 0 ? c.t + md.iconx(j) : 0;
        });
        if (pats) cmws(s, p1, p2, pat_t);
        if (segs) {
            cmww(s, i1, i2, seg_t);
            cmsw(s, s, i1, i2, nullptr, b, 0, ldb, -1);
        }
        // The new basis function of s where it lies on old segments no new wire touches.
        tbf(s, 1);
        for (const entry& e : saved_list()) {
            // Entries on new segments and on joined old ones have already been filled by the two
            // loops over trio lists; taking them again would count them twice.
            if (e.seg > c.n1 || md.iconx(e.seg) != 0) continue;
            segj_mod.jsno = 1;
            // A list of one entry directs the field of this old segment to the single column t +
            // k.
            segj_mod.jco(1) = c.t + k;
            segj_mod.ax(1) = e.a;
            segj_mod.bx(1) = e.b;
            segj_mod.cx(1) = e.c;
            if (segs) cmww(e.seg, i1, i2, seg_t);
            if (pats) cmws(e.seg, p1, p2, pat_t);
        }
    }
    for (int p = 1; p <= sj.npcon; ++p) {
        const int q = sj.ipcon(p);
        for (int h = 0; h < 2; ++h) {
            // Each of the patch's two connection unknowns enters its own old equation with
            // coefficient 1. With n1 10 and q 2, the rows are 13 and 14; the test skips those
            // outside this block.
            const int row = c.n1 + 2 * q - 1 + h;
            if (row > r0 && row <= r0 + nr)
                b[(row - r0 - 1) + static_cast<std::int64_t>(c.pc0 + 2 * p - 1 + h - 1) * ldb] = 1.0;
        }
    }
    if (c.m > c.m1) {
        complex* cq = b + static_cast<std::int64_t>(c.new_segments) * ldb;
        if (segs) cmsw(c.m1 + 1, c.m, i1, i2, cq, b, c.n1, ldb, 0);
        if (pats) cmss(c.m1 + 1, c.m, p1, p2, cq + (e1 - r0 - 1), ldb, 0);
    }
}

// One block of new equations c0 + 1 .. c0 + w: its columns of C (leading neq) and D
// (leading neq2).
void fill_cd_block(complex* cb, complex* db, int c0, int w, bool new_segments_here, const ngf_counts& c) {
    const auto& md = model_data;
    const auto& sj = segj_mod;
    const int ns = c.new_segments;
    // A block of equations can hold both kinds. With n1 10, m1 3, ns 3, one new patch, c0 2 and w
    // 3, a1 = a2 = 3 selects segment 13, while b1 to b2 = 4 to 5 become patch equations 7 to 8,
    // stored one column further on.
    const int a1 = std::max(c0 + 1, 1), a2 = std::min(c0 + w, ns);
    const bool segs = a1 <= a2;
    const int b1 = std::max(c0 + 1, ns + 1), b2 = std::min(c0 + w, ns + 2 * (c.m - c.m1));
    const bool pats = b1 <= b2;
    const int pi1 = b1 - ns + 2 * c.m1, pi2 = b2 - ns + 2 * c.m1;
    complex* cs = cb + static_cast<std::int64_t>(a1 - c0 - 1) * c.neq;
    complex* ds = db + static_cast<std::int64_t>(a1 - c0 - 1) * c.neq2;
    complex* cp = cb + static_cast<std::int64_t>(b1 - c0 - 1) * c.neq;
    complex* dp = db + static_cast<std::int64_t>(b1 - c0 - 1) * c.neq2;
    const int s1 = c.n1 + a1, s2 = c.n1 + a2;

    // Skipped when fill_b_block has already put these sources into D, as a second fill would
    // double them.
    if (new_segments_here) {
        for (int j = c.n1 + 1; j <= c.n; ++j) {
            new_segment_list(j, c);
            if (segs) cmww(j, s1, s2, {ds, c.neq2, ds, c.neq2, 1});
            if (pats) cmws(j, pi1, pi2, {dp, c.neq2, dp, c.neq2, 1});
        }
    }
    if (c.m > c.m1) {
        if (segs) cmsw(c.m1 + 1, c.m, s1, s2, ds + ns, ds, c.n1, c.neq2, 1);
        if (pats) cmss(c.m1 + 1, c.m, pi1, pi2, dp + ns, c.neq2, 1);
    }
    // Once old segments are joined, their current belongs partly to new unknowns, so one source
    // can feed both C and D. Mode 2 goes with the numbering below, where values above neq mean a
    // row of D.
    const int mode = sj.nscon > 0 ? 2 : 1;
    for (int j = 1; j <= c.n1; ++j) {
        trio(j);
        if (sj.nscon != 0) {
            remap_list([&](int s) {
                // With n1 10 and m1 3, neq is 16 and segment 12 becomes 18, that is neq + 2, the
                // second new unknown. An unjoined old segment keeps its number and stays in C.
                if (s > c.n1) return s + 2 * c.m1;
                return md.iconx(s) != 0 ? c.neq + c.t + md.iconx(s) : s;
            });
        }
        if (segs) cmww(j, s1, s2, {cs, c.neq, ds, c.neq2, mode});
        if (pats) cmws(j, pi1, pi2, {cp, c.neq, dp, c.neq2, mode});
    }
    for (int k = 1; k <= sj.nscon; ++k) {
        const int col = c.t + k - c0;
        // The connection equation for a joined segment holds just this 1, on the segment's old
        // unknown. With a zero right-hand side it forces the old basis function's amplitude to
        // zero, leaving unknown t + k to stand in for it.
        if (col >= 1 && col <= w) cb[(sj.iscon(k) - 1) + static_cast<std::int64_t>(col - 1) * c.neq] = 1.0;
    }
    for (int p = 1; p <= sj.npcon; ++p) {
        const int q = sj.ipcon(p);
        for (int h = 0; h < 2; ++h) {
            const int col = c.pc0 + 2 * p - 1 + h - c0;
            // The same constraint for both components of a joined old patch: its old unknowns are
            // tied to zero by one equation each.
            if (col >= 1 && col <= w)
                cb[(c.n1 + 2 * q - 2 + h) + static_cast<std::int64_t>(col - 1) * c.neq] = 1.0;
        }
    }
    if (c.m1 > 0) {
        if (segs) cmsw(1, c.m1, s1, s2, cs + c.n1, cs, 0, c.neq, 1);
        if (pats) cmss(1, c.m1, pi1, pi2, cp + c.n1, c.neq, 1);
    }
}

}  // namespace

void cmngf(int ib11, int ic11, int id11, int neq, int neq2) {
    const ngf_counts c = ngf_counts::current();
    const int icasx = matpar.ICASX;
    complex* cm = cmarray.cm.data();
    complex* b = cm + (ib11 - 1);
    complex* cc = cm + (ic11 - 1);
    complex* d = cm + (id11 - 1);
    const int ldb = matpar.b_rows_per_block, per = matpar.new_per_block;
    // facgf reads B by columns from unit 12. ICASX 2 writes it there directly; above that the row
    // blocks go to unit 15, from which reblk makes unit 12.
    const int unit_b = icasx == 2 ? 12 : 15;
    if (icasx > 1) {
        for (int u : {unit_b, 13, 14}) daclose(u, true);
        daopen(unit_b, "TAPEB.QIR", "unknown", "", static_cast<std::int64_t>(neq2) * ldb);
        daopen(13, "TAPEC.QIR", "unknown", "", static_cast<std::int64_t>(neq) * per);
        daopen(14, "TAPED.QIR", "unknown", "", static_cast<std::int64_t>(neq2) * per);
    }
    // Below ICASX 3 the parts are cleared once, before both loops. D must not be cleared between
    // them, because the B loop has already added to it.
    if (icasx < 3) {
        zero(b, static_cast<std::int64_t>(neq) * neq2);
        zero(cc, static_cast<std::int64_t>(neq) * neq2);
        zero(d, static_cast<std::int64_t>(neq2) * neq2);
    }
    for (int rb = 1; rb <= matpar.b_row_blocks; ++rb) {
        const int nr = width(rb, matpar.b_row_blocks, ldb, matpar.b_rows_last_block);
        // The buffer is reused for each row block, so the previous contents must go. It is cleared
        // at full size because the whole of it is written, even for a short last block.
        if (icasx > 2) zero(b, static_cast<std::int64_t>(neq2) * ldb);
        fill_b_block(b, ldb, (rb - 1) * ldb, nr, d, icasx < 3, c);
        if (icasx != 1) recot(b, unit_b, 1, static_cast<std::int64_t>(neq2) * ldb, rb, " WRITE CB IN CNNGF");
    }
    for (int nb = 1; nb <= matpar.new_blocks; ++nb) {
        const int w = width(nb, matpar.new_blocks, per, matpar.new_last_block);
        const int c0 = (nb - 1) * per;
        // In core the blocks lie side by side in the full arrays; otherwise each one is built at
        // the start of the same buffer and written out.
        complex* cb = icasx == 1 ? cc + static_cast<std::int64_t>(c0) * neq : cc;
        complex* db = icasx == 1 ? d + static_cast<std::int64_t>(c0) * neq2 : d;
        if (icasx > 2) {
            zero(cb, static_cast<std::int64_t>(neq) * w);
            zero(db, static_cast<std::int64_t>(neq2) * w);
        }
        // This flag is the opposite of the one given to fill_b_block, so the new segments enter D
        // in just one of the two loops.
        fill_cd_block(cb, db, c0, w, icasx > 2, c);
        if (icasx != 1) {
            recot(cb, 13, 1, static_cast<std::int64_t>(neq) * w, nb, " WRITE CC IN CMNGF");
            recot(db, 14, 1, static_cast<std::int64_t>(neq2) * w, nb, " WRITE CD IN CMNGF");
        }
    }
}

}  // namespace qir42
