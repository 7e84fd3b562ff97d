// Storage planning: see storage_plan.hpp.
#include "qir42/solution/storage_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/scratch_space.hpp"

namespace qir42 {
namespace {

// Decides by size comparisons, counted in matrix elements, where the interaction matrix goes, and
// leaves the decision in matpar as ICASE, IMAT and the block counts. The symmetric cases also get
// their ssx matrix here. fblock adds a disk check to that plan. fbngf places the new parts around
// the stored matrix and reads IMAT and ICASE, so matpar must already hold the plan of that matrix
// when it is called.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void insufficient(int nrow, int ncol) {
    write(unit_numbers::listing, "(' FBLOCK: ERROR - INSUFFICIENT STORAGE FOR MATRIX',2I5)", nrow, ncol);
    stop();
}

// All blocks are per_block wide except the final one, which has `last` columns, between 1 and
// per_block.
struct Blocks {
    int count, per_block, last;
};

// Blocks of c columns over `columns` columns.
Blocks blocks_of(int columns, std::int64_t c) {
    // Both arguments must be at least 1, since per is a divisor. For 300 columns and c = 128 this
    // gives 299 / 128 + 1 = 3 blocks, the last of 44; 256 columns give exactly 2 full blocks, not
    // a third empty one.
    const int per = static_cast<int>(std::min<std::int64_t>(c, columns));
    const int count = (columns - 1) / per + 1;
    return {count, per, columns - (count - 1) * per};
}

void print_file_storage(const Blocks& b) {
    write(
        unit_numbers::listing,
        "(//,' MATRIX FILE STORAGE -  NO. BLOCKS=',I5,' COLUMNS PER BLOCK=',I5,' COLUMNS IN LAST BLOCK=',I5)",
        b.count, b.per_block, b.last);
}

// Fills the k by k matrix for k = ncol / nrow sections. Rotational symmetry takes any k; otherwise
// k must be 2, 4 or 8, and other values stop the run.
void build_ssx(int nrow, int ncol, int ipsym) {
    const int k = ncol / nrow;
    if (static_cast<std::int64_t>(k) * nrow != ncol) {
        write(unit_numbers::listing, "(' FBLOCK: SYMMETRY ERROR - NROW,NCOL=',2I5)", nrow, ncol);
        stop();
    }
    alloc_smat(k);
    auto& ssx = symmetry_mod.ssx;
    if (ipsym < 0) {
        // Discrete Fourier matrix; row and column 1 (all ones) are set too.
        for (int i = 1; i <= k; ++i) ssx(1, i) = ssx(i, 1) = 1.0;
        for (int i = 2; i <= k; ++i) {
            for (int j = i; j <= k; ++j) {
                const double phase = (j - 1) * ((i - 1) * (6.2831853071796 / k));
                // The matrix is symmetric, so one value serves both triangles. For k = 4, ssx(2,3)
                // has phase 2 * 1.5708 = pi and becomes -1.
                ssx(i, j) = ssx(j, i) = complex(std::cos(phase), std::sin(phase));
            }
        }
        return;
    }
    int doublings = 0;
    if (k == 2)
        doublings = 1;
    else if (k == 4)
        doublings = 2;
    else if (k == 8)
        doublings = 3;
    else
        stop();
    ssx(1, 1) = 1.0;
    int h = 1;
    // Each pass extends the h by h corner S to [S S; S -S]. From the single 1, two passes give the
    // rows ++++, +-+-, ++-- and +--+.
    for (int d = 0; d < doublings; ++d) {
        for (int j = 1; j <= h; ++j) {
            for (int l = 1; l <= h; ++l) {
                ssx(j, l + h) = ssx(j, l);
                ssx(j + h, l + h) = -ssx(j, l);
                ssx(j + h, l) = ssx(j, l);
            }
        }
        h *= 2;
    }
}

}  // namespace

// Tries the cases from least to most disk use: whole matrix in core, then blocks on file. The
// reserve is held back from the block that stays in core, but not from every bound below.
void plan_matrix_storage(int nrow, int ncol, std::int64_t limit, std::int64_t reserve, int ipsym) {
    const std::int64_t avail = limit - reserve;
    const std::int64_t whole = static_cast<std::int64_t>(nrow) * ncol;
    matpar.cols_per_block = nrow;
    if (whole <= avail) {
        matpar.IMAT = whole;
        matpar.file_blocks = 1;
        matpar.cols_last_block = nrow;
        if (nrow == ncol) {
            matpar.ICASE = 1;
            return;
        }
        matpar.ICASE = 2;
        build_ssx(nrow, ncol, ipsym);
        return;
    }
    if (nrow == ncol) {
        matpar.ICASE = 3;
        // One block must fit beside the reserve and two must fit in the whole limit. With nrow =
        // ncol = 3000, limit 4,000,000 and no reserve, min(1333, 666) = 666 columns, so 5 blocks,
        // the last of 336.
        const std::int64_t c = std::min(avail / ncol, limit / (2 * static_cast<std::int64_t>(nrow)));
        if (c < 1) insufficient(nrow, ncol);
        const Blocks b = blocks_of(nrow, c);
        matpar.cols_per_block = b.per_block;
        matpar.file_blocks = b.count;
        matpar.cols_last_block = b.last;
        matpar.IMAT = static_cast<std::int64_t>(nrow) * b.per_block;
        matpar.sect_blocks = b.count;
        matpar.sect_cols_per_block = b.per_block;
        matpar.sect_cols_last_block = b.last;
        print_file_storage(b);
        return;
    }
    // These blocks hold only the first section's equations, each ncol long, and may use the full
    // limit. They are separate from the sect_ blocking chosen below, which divides one nrow by
    // nrow section.
    const std::int64_t c = limit / ncol;
    if (c < 1) insufficient(nrow, ncol);
    const Blocks b = blocks_of(nrow, c);
    matpar.cols_per_block = b.per_block;
    matpar.file_blocks = b.count;
    matpar.cols_last_block = b.last;
    print_file_storage(b);
    if (static_cast<std::int64_t>(nrow) * nrow <= avail) {
        matpar.ICASE = 4;
        matpar.sect_blocks = 1;
        matpar.sect_cols_per_block = nrow;
        matpar.sect_cols_last_block = nrow;
        matpar.IMAT = static_cast<std::int64_t>(nrow) * nrow;
        write(unit_numbers::listing, "(' SUBMATRICES FIT IN CORE')");
    } else {
        matpar.ICASE = 5;
        // The same two bounds as for the unsymmetric file case, applied to a single section.
        const std::int64_t s = std::min(avail / nrow, limit / (2 * static_cast<std::int64_t>(nrow)));
        if (s < 1) insufficient(nrow, ncol);
        const Blocks sb = blocks_of(nrow, s);
        matpar.sect_blocks = sb.count;
        matpar.sect_cols_last_block = sb.last;
        matpar.sect_cols_per_block = sb.per_block;
        write(unit_numbers::listing,
              "(' SUBMATRIX PARTITIONING -  NO. BLOCKS=',I5,' COLUMNS PER BLOCK=',I5,"
              "' COLUMNS IN LAST BLOCK=',I5)",
              sb.count, sb.per_block, sb.last);
        matpar.IMAT = static_cast<std::int64_t>(nrow) * sb.per_block;
    }
    build_ssx(nrow, ncol, ipsym);
}

void fblock(int nrow, int ncol, std::int64_t limit, std::int64_t reserve, int ipsym) {
    // The plan has to come first because scratch_bytes_needed reads its block counts from matpar.
    plan_matrix_storage(nrow, ncol, limit, reserve, ipsym);
    // Before anything is written: a matrix whose files the disk cannot hold is refused.
    if (matpar.ICASE >= 3) check_scratch_room("FBLOCK", scratch_bytes_needed(nrow, ncol), working_directory_free_bytes());
}

void fbngf(int neq, int neq2, std::int64_t limit, int& ib11, int& ic11, int& id11, int& work_start) {
    const std::int64_t imat = matpar.IMAT;
    const std::int64_t f = limit - imat;
    const std::int64_t n1 = neq, n2 = neq2;
    // D takes neq2 * neq2 elements, B and C neq * neq2 each; f is the room left behind the stored
    // matrix.
    const std::int64_t t = n2 * n2 + 2 * n1 * n2;
    auto fail = [&] {
        write(unit_numbers::listing,
              "(' FBNGF: ERROR - INSUFFICIENT STORAGE FOR INTERACTION',' MATRICES; IRESRV,IMAT,NEQ,NEQ2 "
              "=',4I5)",
              limit, imat, neq, neq2);
        stop();
    };
    matpar.new_per_block = neq2;
    matpar.new_last_block = neq2;
    std::int64_t b11, p;
    if (t <= f) {
        matpar.ICASX = 1;
        matpar.b_row_blocks = 1;
        matpar.b_rows_per_block = matpar.b_rows_last_block = neq;
        matpar.new_blocks = 1;
        b11 = imat + 1;
        // p is the spacing between the starts of B, C and D, here the size of one whole part.
        p = n1 * n2;
    } else if (matpar.ICASE >= 3 && t <= limit && n1 * n2 <= f) {
        // The stored matrix is on file, so the new parts may start at position 1 over its in-core
        // area; one neq by neq2 part must still fit behind that area.
        matpar.ICASX = 2;
        matpar.b_row_blocks = 1;
        matpar.b_rows_per_block = matpar.b_rows_last_block = neq;
        matpar.new_blocks = 1;
        b11 = 1;
        p = n1 * n2;
    } else {
        const std::int64_t s = matpar.ICASE <= 2 ? f : limit;
        matpar.ICASX = s >= n2 * n2 ? 3 : 4;
        // A block of each of B, C and D must fit together, and so must two blocks of D. For neq =
        // 1000, neq2 = 500 and s = 400,000, min(160, 400) = 160, giving 4 blocks, the last of 20.
        // The result is always below neq2 in this branch, so there are at least two blocks.
        std::int64_t pp = std::min(s / (n2 + 2 * n1), s / (2 * n2));
        if (matpar.ICASE >= 3) pp = std::min(pp, f / n1);
        if (pp < 1) fail();
        matpar.new_per_block = static_cast<int>(pp);
        matpar.new_blocks = static_cast<int>((n2 - 1) / pp + 1);
        matpar.new_last_block = static_cast<int>(n2 - (matpar.new_blocks - 1) * pp);
        // Rows of B, neq2 long, share the room with one column block of B. Continuing the numbers
        // above, (400,000 - 160,000) / 500 = 480 rows, so 3 row blocks, the last of 40.
        const std::int64_t rows = std::min((s - n1 * pp) / n2, n1);
        if (rows < 1) fail();
        matpar.b_rows_per_block = static_cast<int>(rows);
        matpar.b_row_blocks = static_cast<int>((n1 - 1) / rows + 1);
        matpar.b_rows_last_block = static_cast<int>(n1 - (matpar.b_row_blocks - 1) * rows);
        b11 = matpar.ICASE <= 2 ? imat + 1 : 1;
        p = n1 * pp;
    }
    // Positions are 4-byte words of the plan; beyond them the plan cannot address cm.
    if (imat + 1 > kInt32Max || b11 + 2 * p > kInt32Max) fail();
    work_start = static_cast<int>(imat + 1);
    ib11 = static_cast<int>(b11);
    ic11 = static_cast<int>(b11 + p);
    id11 = static_cast<int>(b11 + 2 * p);
    write(unit_numbers::listing, "(//,' N.G.F. - NUMBER OF NEW UNKNOWNS IS',I4)", neq2);
    if (matpar.ICASX != 1) {
        write(unit_numbers::listing, "(' FILE STORAGE FOR NEW MATRIX SECTIONS -  ICASX =',I2)", matpar.ICASX);
        write(unit_numbers::listing,
              "(' B FILLED BY ROWS -',15X,'NO. BLOCKS =',I3,3X,'ROWS PER BLOCK =',I3,3X,'ROWS IN LAST BLOCK "
              "=',I3)",
              matpar.b_row_blocks, matpar.b_rows_per_block, matpar.b_rows_last_block);
        write(unit_numbers::listing,
              "(' B BY COLUMNS, C AND D BY ROWS -',2X,'NO. BLOCKS =',I3,4X,'R/C PER BLOCK =',I3,4X,"
              "'R/C IN LAST BLOCK =',I3)",
              matpar.new_blocks, matpar.new_per_block, matpar.new_last_block);
    }
    if (matpar.ICASX > 1)
        check_scratch_room("FBNGF", ngf_scratch_bytes_needed(neq, neq2), working_directory_free_bytes());
}

}  // namespace qir42
