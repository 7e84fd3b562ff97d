// reblk and facgf: A^-1 B by column blocks and the factored Schur complement
// S = D - C A^-1 B. See ngf_partition.hpp.
#include <algorithm>

#include "qir42/common/units.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/factor_solve.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/ngf_partition.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

// Eliminates the old unknowns from the new equations and leaves the reduced matrix S factored.
// facgf turns B into A^-1 B with the stored factors of A, subtracts its products with C from D,
// and factors the result, with the new pivots placed behind the old ones in ip. A must already be
// factored and cmngf must have run. When ICASX is above 1 the blocks pass through units 12, 13 and
// 14, and above 2 reblk must first cut B into column blocks.
int width(int b, int count, int per, int last) { return b == count ? last : per; }

// d(r, c) -= sum over k of x(k, r) c(k, c): rows r of the column block x (first new
// unknown r0), columns c of the equation block.
void schur_update(complex* d, int neq2, const complex* x, int r0, int wr, const complex* cb, int wc,
                  int neq) {
    // C is stored transposed, so a column of cb is one new equation, while a column of x is one
    // new unknown. Both run over the old unknowns in storage order, and the product is a plain sum
    // without conjugation.
    for (int col = 0; col < wc; ++col) {
        const complex* cc = cb + static_cast<std::int64_t>(col) * neq;
        complex* dc = d + static_cast<std::int64_t>(col) * neq2;
        for (int r = 0; r < wr; ++r) {
            const complex* xr = x + static_cast<std::int64_t>(r) * neq;
            complex s = 0.0;
            for (int k = 0; k < neq; ++k) s += xr[k] * cc[k];
            dc[r0 + r] -= s;
        }
    }
}

}  // namespace

void reblk(complex* b, complex* w, int neq, int ldb, int neq2, int in, int out) {
    const int per = matpar.new_per_block;
    daclose(out, true);
    daopen(out, "TAPEBB.QIR", "unknown", "", static_cast<std::int64_t>(neq) * per);
    for (int ib = 1; ib <= matpar.new_blocks; ++ib) {
        const int wc = width(ib, matpar.new_blocks, per, matpar.new_last_block);
        const int c0 = (ib - 1) * per;
        // The row blocks are read again for each column block, so b and w hold just one block
        // apiece. With neq 10 and ldb 4 they land at r0 = 0, 4 and 8, and the last has 2 rows.
        for (int irb = 1; irb <= matpar.b_row_blocks; ++irb) {
            const int nr = width(irb, matpar.b_row_blocks, ldb, matpar.b_rows_last_block);
            // The records keep the full length neq2 * ldb even when the last block has fewer rows,
            // so the stride in w stays ldb and only nr rows are copied.
            recin(w, in, 1, static_cast<std::int64_t>(neq2) * ldb, irb, " READ BX IN REBLK");
            const std::int64_t r0 = static_cast<std::int64_t>(irb - 1) * ldb;
            for (int col = 0; col < wc; ++col)
                for (int r = 0; r < nr; ++r)
                    b[r0 + r + static_cast<std::int64_t>(col) * neq] =
                        w[r + static_cast<std::int64_t>(c0 + col) * ldb];
        }
        recot(b, out, 1, static_cast<std::int64_t>(neq) * wc, ib, " WRITE B IN REBLK");
    }
    daclose(in, true);
}

void facgf(int ib11, int ic11, int id11, int work_start, int neq, int neq2) {
    if (neq2 == 0) return;
    const auto& md = model_data;
    const int icasx = matpar.ICASX;
    complex* cm = cmarray.cm.data();
    std::int32_t* ip = cmarray.ip.data();
    complex* b = cm + (ib11 - 1);
    complex* cc = cm + (ic11 - 1);
    complex* d = cm + (id11 - 1);
    const int per = matpar.new_per_block, nb = matpar.new_blocks, last = matpar.new_last_block;
    // The C area serves here as the row-block buffer; C itself waits on unit 13 and is read back
    // later. ICASX 2 skips this step because cmngf has put B directly on unit 12.
    if (icasx > 2) reblk(b, cc, neq, matpar.b_rows_per_block, neq2, 15, 12);

    // A^-1 B, column block by column block, with the stored factors of A.
    complex* x = icasx == 1 ? b : cm + (work_start - 1);
    for (int ib = 1; ib <= nb; ++ib) {
        const int w = icasx == 1 ? neq2 : width(ib, nb, per, last);
        const std::int64_t len = static_cast<std::int64_t>(neq) * w;
        if (icasx > 1) recin(x, 12, 1, len, ib, " READ #1 IN FACGF");
        solves(cm, ip, x, neq, w, md.np, md.n1, md.mp, md.m1, unit_numbers::matrix_scratch);
        // The solution replaces B in the same record, so the later reads of unit 12 get A^-1 B.
        if (icasx > 1) recot(x, 12, 1, len, ib, " WRITE #1 IN FACGF");
        // In core the first pass has solved all neq2 columns; a second would apply A^-1 to them
        // again.
        if (icasx == 1) break;
    }

    // S = D - C (A^-1 B), block of new equations by block of new unknowns.
    for (int ib = 1; ib <= nb; ++ib) {
        const int wc = width(ib, nb, per, last);
        complex* cb = icasx == 1 ? cc + static_cast<std::int64_t>(ib - 1) * per * neq : cc;
        complex* db = icasx == 1 ? d + static_cast<std::int64_t>(ib - 1) * per * neq2 : d;
        if (icasx > 1) {
            recin(cb, 13, 1, static_cast<std::int64_t>(neq) * wc, ib, " READ C IN FACGF");
            recin(db, 14, 1, static_cast<std::int64_t>(neq2) * wc, ib, " READ D IN FACGF");
        }
        // A block of equations needs the whole of A^-1 B, so out of core the nb records of unit 12
        // are read again for each ib. In core one pass with wr = neq2 and row offset 0 covers it.
        for (int jb = 1; jb <= (icasx == 1 ? 1 : nb); ++jb) {
            const int wr = icasx == 1 ? neq2 : width(jb, nb, per, last);
            if (icasx > 1) recin(b, 12, 1, static_cast<std::int64_t>(neq) * wr, jb, " READ B IN FACGF");
            schur_update(db, neq2, b, (jb - 1) * per, wr, cb, wc, neq);
        }
        if (icasx > 1) recot(db, 14, 1, static_cast<std::int64_t>(neq2) * wc, ib, " WRITE D IN FACGF");
    }

    // Factor S.
    if (icasx == 1) {
        factr(neq2, d, ip + neq, neq2);
    } else if (icasx <= 3) {
        for (int ib = 1; ib <= nb; ++ib) {
            const int wc = width(ib, nb, per, last);
            // S is gathered whole at b, over a buffer whose contents are still on unit 12. With
            // neq2 5 and per 2 the blocks start at offsets 0, 10 and 20.
            recin(b + static_cast<std::int64_t>(ib - 1) * per * neq2, 14, 1,
                  static_cast<std::int64_t>(neq2) * wc, ib, " READ B(II->IC) IN FACGF");
        }
        factr(neq2, b, ip + neq, neq2);
        const std::int64_t all = static_cast<std::int64_t>(neq2) * neq2;
        daclose(14, true);
        // The factored S becomes one record of neq2 * neq2 numbers in place of nb blocks, so unit
        // 14 is reopened with the new record length.
        daopen(14, "TAPED.QIR", "unknown", "", all);
        recot(b, 14, 1, all, 1, " WRITE B IN FACGF");
    } else {
        faciod(b, neq2, 1, ip + neq, nb, per, last, 14);
    }
}

}  // namespace qir42
