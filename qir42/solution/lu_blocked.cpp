// Blocked in-core LU: see lu_blocked.hpp.
//
// After the transpose, panels of kPanelWidth columns are factored left to right:
//
//        j      j+w
//   +----+------+---------+
//   | U  |  U   |   U     |  rows 0 .. j-1: done
//   +----+------+---------+  j
//   |    | L11\ |  A12    |
//   | L  | U11  |         |
//   |    +------+---------+  j+w
//   |    | L21  |  A22    |
//   +----+------+---------+
//
//   1. factor the panel [L11\U11; L21] (rows j .. N-1), itself by inner panels of
//      kInnerWidth columns the same way, the innermost column by column;
//   2. apply the panel's row interchanges to the columns left and right of it;
//   3. A12 := L11^-1 A12                (triangular solve)
//   4. A22 := A22 - L21 A12             (matrix product, most of the flops)
// At the outer level the next panel takes steps 2 to 4 and is factored beside the
// trailing columns' steps 2 to 4 (the look-ahead of factor_ahead), and a panel's rows
// are interchanged across the columns right of it as in the usual blocked form, but not
// across the finished columns left of it; a last pass undoes, on each L column, the
// later interchanges of its own panel, which leaves each column's multipliers in the
// row order of its own step, the form solve replays.
#include "qir42/solution/lu_blocked.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/dispatch.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/solution/lu_column.hpp"
#include "qir42/solution/lu_kernels.hpp"

namespace qir42 {
namespace {

constexpr int kPanelWidth = 64;
constexpr int kInnerWidth = 16;

struct View {
    complex* a;
    int ld;
    complex& operator()(int i, int j) const { return a[i + static_cast<std::ptrdiff_t>(j) * ld]; }
    complex* at(int i, int j) const { return a + i + static_cast<std::ptrdiff_t>(j) * ld; }
};

// Column-by-column right-looking LU of the m x n panel at v (m >= n); piv relative to
// the panel's first row; first_step is the global step number of its first column.
void factor_columns(int m, int n, View v, std::int32_t* piv, int first_step, const char* routine) {
    for (int c = 0; c < n; ++c) {
        int p = c;
        double best = std::norm(v(c, c));
        for (int k = c + 1; k < m; ++k) {
            const double mk = std::norm(v(k, c));
            if (mk >= best) {
                p = k;
                best = mk;
            }
        }
        piv[c] = p;
        if (p != c)
            for (int j = 0; j < n; ++j) std::swap(v(c, j), v(p, j));
        const complex pivot = v(c, c);
        lu_detail::check_pivot(routine, first_step + c + 1, best, pivot == complex(0.0));
        const complex rec = 1.0 / pivot;
        lu_kernels::scale(m - c - 1, v.at(c + 1, c), rec);
        lu_kernels::rank1_minus(m - c - 1, n - c - 1, v.at(c + 1, c), v.at(c, c + 1), v.ld,
                                v.at(c + 1, c + 1), v.ld);
    }
}

// Panel widths, outermost first; below the last the panel is factored column by column.
constexpr int kWidths[] = {kPanelWidth, kInnerWidth};
constexpr int kLevels = 2;

// Blocked LU of the m x n panel at v (m >= n) by panels of kWidths[level] columns.
void factor_panel(int m, int n, View v, std::int32_t* piv, int level, int first_step, const char* routine) {
    if (level == kLevels) {
        factor_columns(m, n, v, piv, first_step, routine);
        return;
    }
    const int width = kWidths[level];
    if (n <= width) {
        factor_panel(m, n, v, piv, level + 1, first_step, routine);
        return;
    }
    for (int j = 0; j < n; j += width) {
        poll_stop_request();
        const int w = std::min(width, n - j);
        factor_panel(m - j, w, View{v.at(j, j), v.ld}, piv + j, level + 1, first_step + j, routine);
        // Steps j .. j+w-1 relative to row j: apply them left and right of the panel.
        const View below{v.at(j, 0), v.ld};
        lu_kernels::swap_rows(below.a, below.ld, piv + j, w, 0, j);
        lu_kernels::swap_rows(below.a, below.ld, piv + j, w, j + w, n);
        for (int r = j; r < j + w; ++r) piv[r] += j;
        if (j + w < n) {
            lu_kernels::trsm_unit_lower(w, n - j - w, v.at(j, j), v.ld, v.at(j, j + w), v.ld);
            lu_kernels::gemm_minus(m - j - w, n - j - w, w, v.at(j + w, j), v.ld, v.at(j, j + w), v.ld,
                                   v.at(j + w, j + w), v.ld);
        }
    }
}

constexpr int kColumnsPerItem = 32;

// fn(item) for the items of kColumnsPerItem columns of an n x n matrix: over the pool
// when the matrix is large enough to be worth it.
void for_column_items(int n, const std::function<void(std::size_t)>& fn) {
    const std::size_t items = static_cast<std::size_t>((n + kColumnsPerItem - 1) / kColumnsPerItem);
    if (n < 256) {
        for (std::size_t i = 0; i < items; ++i) fn(i);
        return;
    }
    platform::parallel_for(items, fn);
}

// In-place transpose: item b swaps the pairs (i, j), (j, i) with j in its columns and
// i > j, so that every pair belongs to one item; below the diagonal tile, tile against
// tile.
void transpose(int n, View v) {
    for_column_items(n, [&](std::size_t item) {
        const int j0 = static_cast<int>(item) * kColumnsPerItem;
        const int j1 = std::min(n, j0 + kColumnsPerItem);
        for (int j = j0; j < j1; ++j)
            for (int i = j + 1; i < j1; ++i) std::swap(v(i, j), v(j, i));
        for (int i0 = j1; i0 < n; i0 += kColumnsPerItem)
            lu_kernels::swap_transposed(std::min(kColumnsPerItem, n - i0), j1 - j0, v.at(i0, j0), v.ld,
                                        v.at(j0, i0), v.ld);
    });
}

// Columns [c0, c1) of factr's matrix take the outer panel at column j (w columns,
// factored, its interchanges piv relative to row j): the interchanges, the triangular
// solve for the panel's rows and the product for the rows below. Every element gets the
// same operations whichever columns a call is given.
void apply_panel(int n, View v, int j, int w, const std::int32_t* piv, int c0, int c1) {
    if (c0 >= c1) return;
    const auto swap_and_solve = [&](int s0, int s1) {
        lu_kernels::swap_rows(v.at(j, 0), v.ld, piv, w, s0, s1);
        lu_kernels::trsm_unit_lower(w, s1 - s0, v.at(j, j), v.ld, v.at(j, s0), v.ld);
    };
    // The interchanges of one panel over a few columns are too little work to share,
    // over all the trailing columns too much to leave on one thread: share by stripes.
    if (c1 - c0 <= kColumnsPerItem) {
        swap_and_solve(c0, c1);
    } else {
        for_column_items(c1 - c0, [&](std::size_t item) {
            const int s0 = c0 + static_cast<int>(item) * kColumnsPerItem;
            swap_and_solve(s0, std::min(c1, s0 + kColumnsPerItem));
        });
    }
    lu_kernels::gemm_minus(n - j - w, c1 - c0, w, v.at(j + w, j), v.ld, v.at(j, c0), v.ld, v.at(j + w, c0),
                           v.ld);
}

// factr's outer level, with a look-ahead: while the columns right of the next panel take
// the update of panel j, one work item updates the next panel's own columns and factors
// it, so that the next panel is ready when the update ends instead of being factored on
// one thread while the others wait. Only the order of the work changes, not the
// operations on any element: the next panel's columns take the same interchanges,
// solve and product as the rest, and the rest takes the next panel's interchanges only
// after panel j's product, as it would without the look-ahead.
constexpr int kMinStripColumns = 256;
constexpr int kMaxStrips = 4;

void factor_ahead(int n, View v, std::int32_t* piv) {
    factor_panel(n, std::min(kPanelWidth, n), v, piv, 1, 0, "FACTR");
    for (int j = 0; j + kPanelWidth < n; j += kPanelWidth) {
        poll_stop_request();
        const int next = j + kPanelWidth;
        const int next_w = std::min(kPanelWidth, n - next);
        const auto ahead = [&] {
            apply_panel(n, v, j, kPanelWidth, piv + j, next, next + next_w);
            factor_panel(n - next, next_w, View{v.at(next, next), v.ld}, piv + next, 1, next, "FACTR");
        };
        // The columns right of the next panel in a few strips rather than one item, so
        // that the thread of the look-ahead, once done, takes a share of them.
        const int rest0 = next + next_w;
        const int strips = std::clamp((n - rest0) / kMinStripColumns, 1, kMaxStrips);
        const int strip = (n - rest0 + strips - 1) / strips;
        if (rest0 == n) {
            ahead();
        } else {
            // The look-ahead first: the calling thread claims it, pool threads the strips,
            // whose own loops the other pool threads join.
            platform::parallel_for(1 + static_cast<std::size_t>(strips), [&](std::size_t item) {
                if (item == 0) {
                    ahead();
                    return;
                }
                const int c0 = rest0 + static_cast<int>(item - 1) * strip;
                apply_panel(n, v, j, kPanelWidth, piv + j, c0, std::min(n, c0 + strip));
            });
        }
        for (int r = j; r < next; ++r) piv[r] += j;
    }
    const int last = (n - 1) / kPanelWidth * kPanelWidth;
    for (int r = last; r < n; ++r) piv[r] += last;
}

}  // namespace

void lu_detail::factor_panel(int m, int n, complex* a, int lda, std::int32_t* piv, int first_step,
                             const char* routine) {
    qir42::factor_panel(m, n, View{a, lda}, piv, 0, first_step, routine);
}

void factr(int n, complex* a, std::int32_t* ip, int ndim) {
    if (n <= 0) return;
    const View v{a, ndim};
    transpose(n, v);
    // 0-based interchange sequence during the factorisation.
    factor_ahead(n, v, ip);
    // Undo, on each L column i, the interchanges of the steps after i (last first): the
    // column has had those of its own outer panel only.
    const auto undo = [&](std::size_t item) {
        const int i0 = static_cast<int>(item) * kColumnsPerItem;
        for (int i = i0; i < std::min(n, i0 + kColumnsPerItem); ++i) {
            complex* col = v.at(0, i);
            const int panel_end = n <= kPanelWidth ? n : std::min(n, (i / kPanelWidth + 1) * kPanelWidth);
            for (int r = panel_end - 1; r > i; --r)
                if (ip[r] != r) std::swap(col[r], col[ip[r]]);
        }
    };
    for_column_items(n, undo);
    for (int r = 0; r < n; ++r) ip[r] += 1;
}

}  // namespace qir42
