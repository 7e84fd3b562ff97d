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
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch.hpp"
#include "platform/spin_wait.hpp"
#include "platform/work_crew.hpp"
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

// factr's outer level runs on one crew (platform/work_crew.hpp): the thread that drives it
// publishes one loop per panel, and the pool's threads stay with the crew from the first
// panel to the last instead of going back to the pool between the many short loops. The
// loop of panel j holds, claimed in this order:
//   the interchanges and triangular solve of the next panel's columns, a few columns each;
//   the next panel's product, a block of rows each (once those columns are solved);
//   the next panel's factorisation (once its product is done), its own products shared
//   with the threads of the last group;
//   the interchanges and solve of the columns right of the next panel, a block each;
//   their product, a block of rows by a block of columns each (once the block is solved);
//   one item per other thread, which helps with the next panel until it is factored.
// An item waits only for items claimed before it, which are running, so the loop cannot
// stall; the next panel is factored beside the trailing update (the look-ahead) and a thread
// joins it only when no trailing item is left to claim. Only the order of the work changes,
// not the operations on any element: every column takes panel j's interchanges, solve and
// product as a whole, and the next panel's only after panel j's product.
constexpr int kCrewOrder = 256;       // below, the factorisation stays on the calling thread
constexpr int kSolveBlock = 48;       // columns per item of the interchanges and the solve
constexpr int kAheadBlock = 16;       // the same for the next panel's columns: the panel waits for them
constexpr int kMaxProductRows = 384;  // rows per product item: its packed L rows stay in the L2 cache
constexpr int kMinProductRows = 64;
constexpr int kItemsPerThread = 4;     // product items per thread, for an even share at the end
constexpr int kPanelProductRows = 32;  // rows per item of a panel's own products, at least
constexpr auto kPanelIdle = std::chrono::milliseconds(2);  // a panel helper held up this long leaves

int round_up(int x, int to) { return (x + to - 1) / to * to; }

// Blocked LU of the m x n panel at v (m >= n) by panels of kWidths[level] columns, each
// factored the same way a level down and the innermost column by column; rows are
// interchanged across the panel's columns only. The products between its inner panels
// are shared over `crew` by blocks of rows.
void factor_panel_on(platform::WorkCrew& crew, int threads, int m, int n, View v, std::int32_t* piv,
                     int first_step, const char* routine, int level) {
    if (level == kLevels) {
        factor_columns(m, n, v, piv, first_step, routine);
        return;
    }
    const int width = kWidths[level];
    if (n <= width) {
        factor_panel_on(crew, threads, m, n, v, piv, first_step, routine, level + 1);
        return;
    }
    for (int j = 0; j < n; j += width) {
        const int w = std::min(width, n - j);
        factor_panel_on(crew, threads, m - j, w, View{v.at(j, j), v.ld}, piv + j, first_step + j, routine,
                        level + 1);
        const View below{v.at(j, 0), v.ld};
        if (n - w <= 2 * kSolveBlock) {
            lu_kernels::swap_rows(below.a, below.ld, piv + j, w, 0, j);
            lu_kernels::swap_rows(below.a, below.ld, piv + j, w, j + w, n);
            if (j + w < n) lu_kernels::trsm_unit_lower(w, n - j - w, v.at(j, j), v.ld, v.at(j, j + w), v.ld);
        } else {
            // A wide panel (a whole out-of-core block) shares its interchanges and its solve
            // over the crew too, by blocks of columns: the pool's own loops would run on
            // this thread alone, the pool's threads being in the crew.
            const int left = (j + kSolveBlock - 1) / kSolveBlock;
            const int right = (n - j - w + kSolveBlock - 1) / kSolveBlock;
            crew.run(left + right, [&](int item) {
                if (item < left) {
                    const int c0 = item * kSolveBlock;
                    lu_kernels::swap_rows(below.a, below.ld, piv + j, w, c0, std::min(j, c0 + kSolveBlock));
                    return;
                }
                const int c0 = j + w + (item - left) * kSolveBlock, c1 = std::min(n, c0 + kSolveBlock);
                lu_kernels::swap_rows(below.a, below.ld, piv + j, w, c0, c1);
                lu_kernels::trsm_unit_lower(w, c1 - c0, v.at(j, j), v.ld, v.at(j, c0), v.ld);
            });
        }
        for (int r = j; r < j + w; ++r) piv[r] += j;
        if (j + w >= n) continue;
        const int rows = m - j - w, cols = n - j - w;
        // As many rows as keep the item's packed L (`width` deep) in the cache, at most.
        const int block = std::clamp(round_up((rows + 2 * threads - 1) / (2 * threads), 4), kPanelProductRows,
                                     kMaxProductRows * kPanelWidth / width);
        crew.run((rows + block - 1) / block, [&](int item) {
            const int r0 = j + w + item * block;
            lu_kernels::gemm_minus_here(std::min(block, m - r0), cols, w, v.at(r0, j), v.ld, v.at(j, j + w), v.ld,
                                        v.at(r0, j + w), v.ld);
        });
    }
}

class CrewFactor {
  public:
    CrewFactor(const lu_detail::Panels& shape, View v, std::int32_t* piv, platform::WorkCrew& crew,
               int threads)
        : m_(shape.rows),
          n_(shape.cols),
          width_(shape.width),
          first_step_(shape.first_step),
          routine_(shape.routine),
          v_(v),
          piv_(piv),
          crew_(crew),
          threads_(threads) {}

    // Throws what the factorisation of a panel threw (a singular matrix), once the loop
    // that factored it has finished. finished(j) is called for each panel j (its first
    // column) once no later work reads or writes it.
    void run(const std::function<void(int)>& finished) {
        const int first_w = std::min(width_, n_);
        factor_next(0, first_w, [](int, const std::function<void()>& panel, int helpers,
                                   platform::WorkCrew& crew, const std::function<void()>& help) {
            crew.run(1 + helpers, [&](int item) { item == 0 ? panel() : help(); });
        });
        for (int j = 0; j + width_ < n_; j += width_) {
            poll_stop_request();
            step(j);
            for (int r = j; r < j + width_; ++r) piv_[r] += j;
            if (finished) finished(j);
        }
        const int last = (n_ - 1) / width_ * width_;
        for (int r = last; r < n_; ++r) piv_[r] += last;
        if (finished) finished(last);
    }

  private:
    // Factors the panel of columns [next, next + w) on the thread of the item `schedule`
    // places it in, with helpers from the items it gives to help().
    template <typename Schedule>
    void factor_next(int next, int w, const Schedule& schedule) {
        // A panel wider than the in-core ones (a whole out-of-core block) has products of its
        // own that want every helper between its serial steps: its helpers stay to the end.
        platform::WorkCrew panel_crew{w > kPanelWidth ? std::chrono::steady_clock::duration::max() : kPanelIdle};
        std::exception_ptr failure;
        const std::function<void()> panel = [&] {
            try {
                factor_panel_on(panel_crew, threads_, m_ - next, w, View{v_.at(next, next), v_.ld},
                                piv_ + next, first_step_ + next, routine_, 0);
            } catch (...) {
                failure = std::current_exception();
            }
            panel_crew.finish();
        };
        const std::function<void()> help = [&] { panel_crew.help(); };
        schedule(next, panel, threads_ - 1, crew_, help);
        if (failure) std::rethrow_exception(failure);
    }

    // The product items over `rows` rows and `blocks` blocks of solved columns: as tall as keep
    // an item's packed L in the cache and as wide as leave each thread a few items (an item
    // packs its L rows once for all its columns), then shorter, down to kMinProductRows.
    struct ProductItems {
        int rows;        // rows per item
        int row_items;   // items down the rows
        int blocks;      // solved blocks per item
        int col_items;   // items across the blocks
    };
    ProductItems product_items(int rows, int blocks) const {
        if (blocks <= 0 || rows <= 0) return {0, 0, 0, 0};
        const int target = kItemsPerThread * threads_;
        int row_items = (rows + kMaxProductRows - 1) / kMaxProductRows;
        const int col_items = std::clamp((target + row_items - 1) / row_items, 1, std::max(1, blocks));
        row_items = std::clamp((target + col_items - 1) / col_items, row_items,
                               std::max(row_items, rows / kMinProductRows));
        const int per_row = round_up((rows + row_items - 1) / row_items, 4);
        const int per_col = (blocks + col_items - 1) / col_items;
        return {per_row, (rows + per_row - 1) / per_row, per_col, (blocks + per_col - 1) / per_col};
    }

    // Columns [c0, c1) take panel j's interchanges and triangular solve.
    void solve_columns(int j, int c0, int c1) const {
        lu_kernels::swap_rows(v_.at(j, 0), v_.ld, piv_ + j, width_, c0, c1);
        lu_kernels::trsm_unit_lower(width_, c1 - c0, v_.at(j, j), v_.ld, v_.at(j, c0), v_.ld);
    }

    // Rows [r0, r1) of columns [c0, c1) below panel j take its product.
    void product(int j, int r0, int r1, int c0, int c1) const {
        lu_kernels::gemm_minus_here(r1 - r0, c1 - c0, width_, v_.at(r0, j), v_.ld, v_.at(j, c0), v_.ld,
                                    v_.at(r0, c0), v_.ld);
    }

    void step(int j) {
        const int next = j + width_;
        const int next_w = std::min(width_, n_ - next);
        const int rest0 = next + next_w;
        const int rows = m_ - next;  // rows of the products, from row `next` down
        const int ahead_solves = (next_w + kAheadBlock - 1) / kAheadBlock;
        const int ahead_block =
            std::clamp(round_up((rows + threads_ - 1) / threads_, 4), kPanelProductRows, kMaxProductRows);
        const int ahead_products = (rows + ahead_block - 1) / ahead_block;
        const int rest_solves = (n_ - rest0 + kSolveBlock - 1) / kSolveBlock;
        const ProductItems rest = product_items(rows, rest_solves);
        const int rest_products = rest.row_items * rest.col_items;
        std::atomic<int> ahead_solved{0}, ahead_done{0};
        std::vector<std::atomic<bool>> solved(static_cast<std::size_t>(rest_solves));
        factor_next(next, next_w, [&](int, const std::function<void()>& panel, int helpers,
                                      platform::WorkCrew& crew, const std::function<void()>& help) {
            const int g1 = ahead_solves, g2 = g1 + ahead_products, g3 = g2 + 1, g4 = g3 + rest_solves,
                      g5 = g4 + rest_products;
            crew.run(g5 + helpers, [&](int item) {
                if (item < g1) {
                    const int c0 = next + item * kAheadBlock;
                    solve_columns(j, c0, std::min(rest0, c0 + kAheadBlock));
                    ahead_solved.fetch_add(1, std::memory_order_release);
                } else if (item < g2) {
                    platform::spin_until(
                        [&] { return ahead_solved.load(std::memory_order_acquire) == ahead_solves; });
                    const int r0 = next + (item - g1) * ahead_block;
                    product(j, r0, std::min(m_, r0 + ahead_block), next, rest0);
                    ahead_done.fetch_add(1, std::memory_order_release);
                } else if (item < g3) {
                    platform::spin_until(
                        [&] { return ahead_done.load(std::memory_order_acquire) == ahead_products; });
                    panel();
                } else if (item < g4) {
                    const int b = item - g3;
                    const int c0 = rest0 + b * kSolveBlock;
                    solve_columns(j, c0, std::min(n_, c0 + kSolveBlock));
                    solved[static_cast<std::size_t>(b)].store(true, std::memory_order_release);
                } else if (item < g5) {
                    // Column items outermost: the first columns' solves are claimed first.
                    const int b0 = (item - g4) / rest.row_items * rest.blocks;
                    const int b1 = std::min(rest_solves, b0 + rest.blocks);
                    const int r0 = next + (item - g4) % rest.row_items * rest.rows;
                    for (int b = b0; b < b1; ++b)
                        platform::spin_until([&] {
                            return solved[static_cast<std::size_t>(b)].load(std::memory_order_acquire);
                        });
                    const int c0 = rest0 + b0 * kSolveBlock;
                    product(j, r0, std::min(m_, r0 + rest.rows), c0, std::min(n_, rest0 + b1 * kSolveBlock));
                } else {
                    help();
                }
            });
        });
    }

    int m_, n_, width_, first_step_;
    const char* routine_;
    View v_;
    std::int32_t* piv_;
    platform::WorkCrew& crew_;
    int threads_;
};

// The outer level over a crew of the pool's threads (none for a small matrix); the crew is
// let go however the factorisation ends.
void factor_ahead(const lu_detail::Panels& shape, View v, std::int32_t* piv,
                  const std::function<void(int)>& finished) {
    const int threads = shape.rows < kCrewOrder ? 1 : static_cast<int>(platform::thread_count());
    platform::WorkCrew crew;
    const auto drive = [&] {
        struct Finish {
            platform::WorkCrew& crew;
            ~Finish() { crew.finish(); }
        } finish{crew};
        CrewFactor(shape, v, piv, crew, threads).run(finished);
    };
    if (threads == 1) {
        drive();
        return;
    }
    // The caller claims the first item and drives; the pool's threads take the others.
    platform::parallel_for(static_cast<std::size_t>(threads), [&](std::size_t item) {
        if (item == 0) {
            drive();
        } else {
            crew.help();
        }
    });
}

}  // namespace

void lu_detail::factor_by_panels(const Panels& shape, complex* a, int lda, std::int32_t* piv,
                                 const std::function<void(int)>& finished) {
    if (shape.rows <= 0 || shape.cols <= 0) return;
    factor_ahead(shape, View{a, lda}, piv, finished);
}

void factr(int n, complex* a, std::int32_t* ip, int ndim) {
    if (n <= 0) return;
    const View v{a, ndim};
    transpose(n, v);
    // 0-based interchange sequence during the factorisation.
    factor_ahead({n, n, kPanelWidth, 0, "FACTR"}, v, ip, {});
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
