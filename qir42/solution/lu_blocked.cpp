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
// Rows are interchanged across the whole matrix as in the usual blocked form; a last
// pass undoes the later interchanges on the L columns, which leaves each column's
// multipliers in the row order of its own step, the form solve replays.
#include "qir42/solution/lu_blocked.hpp"

#include <algorithm>
#include <utility>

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
        complex* lc = v.at(0, c);
        for (int k = c + 1; k < m; ++k) lc[k] *= rec;
        for (int j = c + 1; j < n; ++j) {
            complex* col = v.at(0, j);
            const complex u = col[c];
            for (int k = c + 1; k < m; ++k) col[k] -= lc[k] * u;
        }
    }
}

// Interchanges rows r and piv[r] for r = 0 .. count-1 in columns [j0, j1).
void swap_rows(View v, const std::int32_t* piv, int count, int j0, int j1) {
    for (int r = 0; r < count; ++r)
        if (piv[r] != r)
            for (int j = j0; j < j1; ++j) std::swap(v(r, j), v(piv[r], j));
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
        swap_rows(below, piv + j, w, 0, j);
        swap_rows(below, piv + j, w, j + w, n);
        for (int r = j; r < j + w; ++r) piv[r] += j;
        if (j + w < n) {
            lu_kernels::trsm_unit_lower(w, n - j - w, v.at(j, j), v.ld, v.at(j, j + w), v.ld);
            lu_kernels::gemm_minus(m - j - w, n - j - w, w, v.at(j + w, j), v.ld, v.at(j, j + w), v.ld,
                                   v.at(j + w, j + w), v.ld);
        }
    }
}

}  // namespace

void lu_detail::factor_panel(int m, int n, complex* a, int lda, std::int32_t* piv, int first_step,
                             const char* routine) {
    qir42::factor_panel(m, n, View{a, lda}, piv, 0, first_step, routine);
}

void factr(int n, complex* a, std::int32_t* ip, int ndim) {
    if (n <= 0) return;
    const View v{a, ndim};
    for (int j = 1; j < n; ++j)
        for (int i = 0; i < j; ++i) std::swap(v(i, j), v(j, i));
    // 0-based interchange sequence during the factorisation.
    factor_panel(n, n, v, ip, 0, 0, "FACTR");
    // Undo, on each L column i, the interchanges of the steps after i (last first).
    for (int r = n - 1; r >= 1; --r)
        if (ip[r] != r)
            for (int i = 0; i < r; ++i) std::swap(v(r, i), v(ip[r], i));
    for (int r = 0; r < n; ++r) ip[r] += 1;
}

}  // namespace qir42
