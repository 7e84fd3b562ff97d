// solgf beside a numerical Green's function file: one right-hand side through the
// partitioned system. See ngf_partition.hpp.
#include <algorithm>
#include <vector>

#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/lu_column.hpp"
#include "qir42/solution/ngf_partition.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

// Solves one right-hand side of a system split into an old part and neq2 new unknowns, leaving the
// solution in e. The old part is solved first, its result is carried through C into the new part,
// the new part is solved, and its solution corrects the old one through B. Each step uses what the
// one before left in e, so the order is fixed.
int width(int b, int count, int per, int last) { return b == count ? last : per; }

// Caller's order (all segments, then all patch unknowns) to partitioned order (old
// segments, old patches, new segments, new patches) and back.
void reorder(complex* e, const ngf_counts& c, bool forward) {
    // With n1 = 3, ns = 2 and op = 2, places 3 and 4 (new segments) trade with 5 and 6 (old
    // patches). New patches, from place 7 on, stay put.
    const int ns = c.new_segments, op = 2 * c.m1;
    std::vector<complex> moved(e + c.n1, e + c.n1 + ns + op);
    if (forward) {
        std::copy(moved.begin() + ns, moved.end(), e + c.n1);
        std::copy(moved.begin(), moved.begin() + ns, e + c.n1 + op);
    } else {
        std::copy(moved.begin() + op, moved.end(), e + c.n1);
        std::copy(moved.begin(), moved.begin() + op, e + c.n1 + ns);
    }
}

}  // namespace

void solgf_partitioned(complex* e) {
    const auto& md = model_data;
    const auto& ca = cmarray;
    const ngf_counts c = ngf_counts::current();
    const int neq = c.neq, neq2 = c.neq2;
    complex* cm = cmarray.cm.data();
    const std::int32_t* ip = cmarray.ip.data();
    if (neq2 == 0) {
        solves(cm, ip, e, neq, 1, md.np, md.n, md.mp, md.m, unit_numbers::matrix_scratch);
        return;
    }
    const int icasx = matpar.ICASX;
    complex* b = cm + (ca.ib11 - 1);
    complex* cc = cm + (ca.ic11 - 1);
    complex* d = cm + (ca.id11 - 1);
    const int per = matpar.new_per_block, nb = matpar.new_blocks, last = matpar.new_last_block;
    const bool moved = c.n1 != c.n && c.m1 > 0;
    if (moved) reorder(e, c, true);
    // The right side is zero from place c.t of the new part on; e needs room for neq + neq2
    // numbers.
    std::fill(e + neq + c.t, e + neq + neq2, complex(0.0));

    solves(cm, ip, e, neq, 1, md.np, c.n1, md.mp, c.m1, unit_numbers::matrix_scratch);

    complex* e2 = e + neq;
    for (int ib = 1; ib <= nb; ++ib) {
        const int w = width(ib, nb, per, last);
        const int c0 = (ib - 1) * per;
        // In core each block has its own offset (per = 10 puts block 3 at c0 = 20); otherwise the
        // records are read one over another into cc.
        const complex* cb = cc + (icasx == 1 ? static_cast<std::int64_t>(c0) * neq : 0);
        if (icasx > 1) recin(cc, 13, 1, static_cast<std::int64_t>(neq) * w, ib, " READ C IN SOLGF");
        for (int col = 0; col < w; ++col) {
            const complex* cl = cb + static_cast<std::int64_t>(col) * neq;
            complex s = 0.0;
            for (int k = 0; k < neq; ++k) s += e[k] * cl[k];
            e2[c0 + col] -= s;
        }
    }

    if (icasx == 1) {
        solve(neq2, d, ip + neq, e2, neq2);
    } else if (icasx <= 3) {
        // Reading over b loses nothing, as the blocks of B are read again from unit 12 below.
        recin(b, 14, 1, static_cast<std::int64_t>(neq2) * neq2, 1, " READ B IN SOLGF");
        solve(neq2, b, ip + neq, e2, neq2);
    } else {
        ltsolv(b, neq2, ip + neq, e2, neq2, 1, nb, per, last, 0, 14);
    }

    for (int ib = 1; ib <= nb; ++ib) {
        const int w = width(ib, nb, per, last);
        const int r0 = (ib - 1) * per;
        const complex* x = b + (icasx == 1 ? static_cast<std::int64_t>(r0) * neq : 0);
        if (icasx > 1)
            recin(b, 12, 1, static_cast<std::int64_t>(neq) * w, ib, " READ B FROM UNIT 12 IN SOLGF");
        for (int r = 0; r < w; ++r) {
            const complex v = e2[r0 + r];
            const complex* xr = x + static_cast<std::int64_t>(r) * neq;
            // B's columns must already be multiplied by the inverse of the old matrix, because e
            // holds solved values by now.
            for (int i = 0; i < neq; ++i) e[i] -= xr[i] * v;
        }
    }

    if (moved) reorder(e, c, false);
    // A joined old segment carries the current of its connection unknown.
    const auto& sj = segj_mod;
    // iscon counts in the caller's order, so this copy has to follow the reordering back.
    for (int k = 1; k <= sj.nscon; ++k) e[sj.iscon(k) - 1] = e[c.n + 2 * c.m + k - 1];
}

}  // namespace qir42
