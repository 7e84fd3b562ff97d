// Blocked, parallel LU factorisation that reproduces the plain column algorithm exactly.
//
// Partition (right-looking over panels, recursive inside a panel):
//
//        j0     j1          n
//     j0 +------+-----------+
//        | L11\ |  U12      |   1. factor the steps j0..j1-1 (recursion, leaves of kLeaf
//        |  U11 |           |      columns by the plain column algorithm)
//     j1 +------+-----------+   2. U12: interchanges of the steps, then U12 = L11^-1 A12
//        | L21  |  A22      |   3. A22 -= L21 * U12, one product at a time, j ascending
//        |      |           |
//      n +------+-----------+
//
// The plain algorithm applies the interchange of step t to a column only when it reaches
// step t, and never permutes the L columns of earlier steps. Applying all interchanges of
// j0..j1-1 to a column first is the same as long as every L column j used in 2. and 3. has
// the interchanges t = j+1 .. j1-1 applied to it: a panel's L columns take each of its
// interchanges as the leaf chooses it, keep them while the panel's steps are in use, and
// have them undone afterwards, so the stored L ends in the plain layout. Each element
// therefore sees the same products in the same order, so the result does not depend on
// blocking or on the thread count. While the trailing matrix takes a panel's steps, the
// next panel is brought up to date and factored beside it (look-ahead); the threads left
// without trailing work help with the panel's own updates (work_crew.hpp). The register
// tile and the packing of L are those of the kernel set in use (lu_update_kernel.hpp).
#include "solver/lu_factor.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/dispatch.hpp"
#include "platform/spin_wait.hpp"
#include "platform/work_crew.hpp"
#include "solver/lu_arithmetic.hpp"
#include "solver/lu_update_kernel.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using platform::WorkCrew;

constexpr int kPanel = 96;  // columns per top-level panel
// A narrower one where the trailing updates are short beside the panels, which then hold up
// the threads: below this many rows per thread.
constexpr int kNarrowPanel = 64;
constexpr int kNarrowPanelRowsPerThread = 100;
// A wider one where the trailing update beside it is long enough to hide it, on several
// threads: each pass of the update reads and writes the whole trailing matrix, and with many
// threads at it these passes through memory, not the arithmetic, set its pace. The update
// beside the first wide panel takes only a narrow panel's steps, so widening needs more rows
// per thread than staying wide.
constexpr int kWidePanel = 192;
constexpr int kWidenRowsPerThread = 170;
constexpr int kWideRowsPerThread = 115;
constexpr int kLeaf = 8;         // columns factored by the plain column algorithm
constexpr int kRowBlock = 128;   // rows per work item of the trailing update (multiple of the tile rows)
constexpr int kColBlock = 64;    // columns per work item, rounded down to whole register tiles
constexpr int kAheadBlock = 16;  // the same for the next panel's columns
constexpr long kParallelWork = 1L << 16;  // below this many products an update runs serially
constexpr int kPackSteps = 8;             // steps packed at once across a row block of tiles
constexpr long kItemProducts = 1L << 15;  // least work of an item of a panel's loops, in products
constexpr int kTransposeTile = 32;        // rows and columns of a tile of the transposition
constexpr int kRestoreColumns = 16;       // L columns per item that undoes a panel's interchanges

// Bounds of every kernel set's register tile.
constexpr int kMaxTileRows = 8;
constexpr int kMaxTileCols = 8;
constexpr int kLineComplex = static_cast<int>(64 / sizeof(complex));  // complex values per cache line

void run_items(long work, std::size_t count, const std::function<void(std::size_t)>& fn) {
    if (work < kParallelWork || count < 2) {
        for (std::size_t i = 0; i < count; ++i) fn(i);
    } else {
        platform::parallel_for(count, fn);
    }
}

// Reals whose old contents are never read again: grown without copying or clearing them.
class Reals {
  public:
    void ensure(std::size_t size) {
        if (size > size_) {
            data_ = std::make_unique_for_overwrite<real[]>(size);
            size_ = size;
        }
    }
    real* data() { return data_.get(); }
    const real* data() const { return data_.get(); }

  private:
    std::unique_ptr<real[]> data_;
    std::size_t size_ = 0;
};

// What a panel's factorisation works with: the crew for its updates, and the hook that
// brings its columns up to date (through column c) before it touches them.
struct PanelWork {
    // A helper leaves a panel that has published no loop for this long (its thread held up).
    WorkCrew crew{std::chrono::milliseconds(2)};
    std::function<void(int)> bring_up_to = [](int) {};
};

// Items of one kind among those of a loop: fn(0 .. count-1).
struct ItemGroup {
    std::size_t count;
    std::function<void(std::size_t)> fn;
};

// One loop over the groups' items, claimed group after group, on the crew of the whole
// factorisation (on the calling thread alone below kParallelWork).
void run_in_order(WorkCrew& crew, long work, std::initializer_list<ItemGroup> groups) {
    std::size_t total = 0;
    for (const ItemGroup& g : groups) total += g.count;
    const auto item_of_groups = [&](int i) {
        auto item = static_cast<std::size_t>(i);
        for (const ItemGroup& g : groups) {
            if (item < g.count) {
                g.fn(item);
                return;
            }
            item -= g.count;
        }
    };
    if (work < kParallelWork) {
        for (std::size_t i = 0; i < total; ++i) item_of_groups(static_cast<int>(i));
    } else {
        crew.run(static_cast<int>(total), item_of_groups);
    }
}

// Prepared L columns of one range of steps.
struct Scratch {
    Reals packed;    // register tiles of the rows below the range
    Reals triangle;  // register tiles of the range's own rows, steps before each tile
    std::vector<complex> zeros;
};

class Factorer {
  public:
    Factorer(int n, complex* a, int lda, int* piv, std::FILE* listing)
        : n_(n),
          a_(reinterpret_cast<real*>(a)),
          lda_(lda),
          piv_(piv),
          listing_(listing),
          shape_(lu_tile_shape()),
          col_block_(std::max(1, kColBlock / shape_.cols) * shape_.cols),
          threads_(static_cast<int>(platform::thread_count())),
          ahead_block_(threads_ == 1 ? col_block_ : std::max(1, kAheadBlock / shape_.cols) * shape_.cols),
          panel_cols_(n_ < kNarrowPanelRowsPerThread * threads_ ? kNarrowPanel : kPanel) {
        // Room for the largest range at once: no buffer grows while the panels go. A panel's
        // own ranges are at most the first half of the widest panel.
        const int widest = std::min(n_, threads_ == 1 ? panel_cols_ : std::max(panel_cols_, kWidePanel));
        const auto tiles = static_cast<std::size_t>((n_ + shape_.rows - 1) / shape_.rows);
        const auto reals = [&](int steps) {
            return static_cast<std::size_t>(shape_.reals_per_step) * static_cast<std::size_t>(steps) * tiles;
        };
        for (Scratch* sc : {&top_, &next_}) sc->packed.ensure(reals(widest));
        panel_.packed.ensure(reals(first_half(widest)));
    }

    // Panels left to right. While the trailing matrix takes the steps of panel k, panel k+1
    // is brought up to date, factored and prepared beside it (look-ahead), so the panel work
    // does not hold up the threads; the column sets are disjoint and each column still
    // receives its steps in order. A factored panel's L columns hold its interchanges until
    // the look-ahead after the one that applies its steps, which undoes them.
    // The loops of the whole factorisation go to one crew: the pool's threads stay with it
    // from the first loop to the last instead of going back to the pool in between.
    bool factor_all() {
        WorkCrew crew;
        bool ok = true;
        run_items(static_cast<long>(n_) * n_ * n_, static_cast<std::size_t>(threads_), [&](std::size_t item) {
            if (item != 0) {
                crew.help();
                return;
            }
            ok = factor_panels(crew);
            crew.finish();
        });
        return ok;
    }

  private:
    bool factor_panels(WorkCrew& crew) {
        int k0 = 0, k1 = std::min(n_, panel_cols_);
        if (!first_panel(crew, k1)) return false;
        int r0 = 0;  // columns r0..k0-1: the panel before k0..k1-1, its interchanges to undo
        while (k1 < n_) {
            const int k2 = std::min(n_, k1 + width_after(k1, k1 - k0));
            if (!look_ahead(crew, r0, k0, k1, k2)) return false;
            std::swap(top_, next_);
            r0 = k0;
            k0 = k1;
            k1 = k2;
        }
        restore(k0, r0, k0);
        restore(n_, k0, n_);
        return true;
    }

    // Columns of the panel that starts at k1, after one of `before` columns.
    int width_after(int k1, int before) const {
        if (threads_ == 1) return panel_cols_;
        const int wide_from = (before == kWidePanel ? kWideRowsPerThread : kWidenRowsPerThread) * threads_;
        return n_ - k1 >= wide_from ? kWidePanel : panel_cols_;
    }

    // Columns of the first half of the range c0..c0+width-1, which the recursion factors first:
    // whole leaves.
    static int first_half(int width) { return ((width + 2 * kLeaf - 1) / (2 * kLeaf)) * kLeaf; }

    real* col(int j) { return a_ + 2 * static_cast<std::size_t>(j) * lda_; }

    // The transposition and the first panel in one loop: the block rows of the panel's
    // columns, then the panel (factored and prepared by one thread, once those are done),
    // the other block rows, and one item per other thread that helps with the panel's loops.
    bool first_panel(WorkCrew& crew, int k1) {
        PanelWork pw;
        bool ok = true;
        const auto blocks = static_cast<std::size_t>((n_ + kTransposeTile - 1) / kTransposeTile);
        const auto own = static_cast<std::size_t>((k1 + kTransposeTile - 1) / kTransposeTile);
        std::atomic<std::size_t> own_done{0};
        const auto panel = [&](std::size_t) {
            platform::spin_until([&] { return own_done.load(std::memory_order_acquire) == own; });
            ok = factor(0, 0, k1, pw);
            if (ok && k1 < n_) prepare(0, k1, top_);
            pw.crew.finish();
        };
        run_in_order(crew, static_cast<long>(n_) * n_,
                     {{own,
                       [&](std::size_t b) {
                           transpose_block_row(b);
                           own_done.fetch_add(1, std::memory_order_release);
                       }},
                      {1, panel},
                      {blocks - own, [&](std::size_t b) { transpose_block_row(own + b); }},
                      {static_cast<std::size_t>(threads_ - 1), [&](std::size_t) { pw.crew.help(); }}});
        return ok;
    }

    // The prepared steps of panel k0..k1-1 on every later column, with panel k1..k2-1
    // factored and prepared (into next_) beside them, in one loop of items claimed in order:
    //   the U12 rows of the next panel's columns, a column block per item;
    //   the packing of L21, a row block per item;
    //   the next panel's factorisation and preparation, each column block of it once its
    //   tile items are done;
    //   the next panel's register-tile items, each once its rows are packed and the U12 of
    //   its columns is solved (the panel's thread takes on those no other has begun);
    //   the U12 rows of the later columns, then their register-tile items, likewise;
    //   the undoing of panel r0..k0-1's interchanges on its L columns, in column blocks;
    //   one item per other thread that helps with the panel's loops until it is factored.
    // An item waits only for items claimed before it, which are running, or runs them
    // itself, so the loop cannot stall; the other threads go on with later items meanwhile:
    // there is no barrier between the U12 rows, the look-ahead and the trailing update, and
    // the small items leave no thread idle at the end of the panel. A thread helps the panel
    // only once no trailing item is left to claim, so the panel takes no thread from the
    // trailing update.
    bool look_ahead(WorkCrew& crew, int r0, int k0, int k1, int k2) {
        // The next panel's columns go in narrower blocks: the panel waits for them.
        const int aw = ahead_block_;
        const std::size_t u_ahead = col_blocks(k1, k2, aw);
        const std::size_t u_items = u_ahead + col_blocks(k2, n_, col_block_);
        const std::size_t row_items = static_cast<std::size_t>((n_ - k1 + kRowBlock - 1) / kRowBlock);
        const std::size_t ahead = a22_items(k1, k1, k2, aw);
        const std::size_t rest = a22_items(k1, k2, n_, col_block_);
        const auto restores = static_cast<std::size_t>((k0 - r0 + kRestoreColumns - 1) / kRestoreColumns);
        const auto restore_block = [&](std::size_t b) {
            const int ja = r0 + static_cast<int>(b) * kRestoreColumns;
            restore(k0, ja, std::min(k0, ja + kRestoreColumns));
        };
        const auto helpers = static_cast<std::size_t>(threads_ - 1);
        PanelWork pw;
        std::vector<std::atomic<bool>> packed(row_items);
        std::vector<std::atomic<bool>> solved(u_items);
        std::vector<std::atomic<bool>> taken(ahead);
        std::vector<std::atomic<std::size_t>> block_done(u_ahead);
        bool ok = true;
        const int block_tiles = kRowBlock / shape_.rows;
        const int tiles = (n_ - k1 + shape_.rows - 1) / shape_.rows;
        const auto pack_block = [&](std::size_t rb) {
            const int ta = static_cast<int>(rb) * block_tiles;
            pack_tiles(k0, k1, top_, ta, std::min(tiles, ta + block_tiles));
            packed[rb].store(true, std::memory_order_release);
        };
        const auto ready = [&](std::size_t b, std::size_t i) {
            return solved[b].load(std::memory_order_acquire) &&
                   packed[i % row_items].load(std::memory_order_acquire);
        };
        // The columns right of this panel took its interchanges already when the last
        // panel's updates ran on one thread.
        const bool interchanged = interchanged_panel_ == k0;
        const auto solve_block = [&](std::size_t b) {
            if (b < u_ahead) {
                solve_u12_block(k0, k1, k1, k2, aw, top_, b, interchanged);
            } else {
                solve_u12_block(k0, k1, k2, n_, col_block_, top_, b - u_ahead, interchanged);
            }
            solved[b].store(true, std::memory_order_release);
        };
        const auto ahead_item = [&](std::size_t i) {
            if (taken[i].load(std::memory_order_relaxed) ||
                taken[i].exchange(true, std::memory_order_acq_rel))
                return;
            platform::spin_until([&] { return ready(i / row_items, i); });
            a22_item(k0, k1, k1, k2, aw, top_, i);
            block_done[i / row_items].fetch_add(1, std::memory_order_release);
        };
        // The panel goes ahead as soon as the columns it is about to touch are up to date,
        // taking on itself their tile items no other thread has begun.
        std::size_t blocks_ready = 0;
        pw.bring_up_to = [&](int c) {
            for (const std::size_t blocks = col_blocks(k1, c, aw); blocks_ready < blocks; ++blocks_ready) {
                for (std::size_t r = 0; r < row_items; ++r) ahead_item(blocks_ready * row_items + r);
                platform::spin_until(
                    [&] { return block_done[blocks_ready].load(std::memory_order_acquire) == row_items; });
            }
        };
        const auto panel = [&] {
            ok = factor(k1, k1, k2, pw);
            if (ok && k2 < n_) prepare(k1, k2, next_);
            pw.crew.finish();
        };
        const auto rest_item = [&](std::size_t i) {
            platform::spin_until([&] { return ready(u_ahead + i / row_items, i); });
            a22_item(k0, k1, k2, n_, col_block_, top_, i);
        };
        const long work = static_cast<long>(n_ - k1) * (k1 - k0) * (n_ - k1);
        if (threads_ == 1 || work < kParallelWork) {
            // On one thread each block's tile items follow its U12 rows while they are in
            // cache. The next panel is factored before the blocks right of it, and each of
            // these takes its interchanges straight after this panel's product, while most
            // of its rows are still in cache rather than all over memory.
            for (std::size_t b = 0; b < restores; ++b) restore_block(b);
            for (std::size_t rb = 0; rb < row_items; ++rb) pack_block(rb);
            for (std::size_t b = 0; b < u_items; ++b) {
                if (b == u_ahead) panel();
                solve_block(b);
                for (std::size_t r = 0; r < row_items; ++r) {
                    if (b < u_ahead) {
                        ahead_item(b * row_items + r);
                    } else {
                        rest_item((b - u_ahead) * row_items + r);
                    }
                }
                if (b >= u_ahead && ok) {
                    const int qa = k2 + static_cast<int>(b - u_ahead) * col_block_;
                    interchange_columns(k1, k2, qa, std::min(n_, qa + col_block_));
                }
            }
            if (u_items == u_ahead) panel();
            interchanged_panel_ = ok && u_items > u_ahead ? k1 : -1;
            return ok;
        }
        interchanged_panel_ = -1;
        run_in_order(crew, work,
                     {{u_ahead, solve_block},
                      {row_items, pack_block},
                      {1, [&](std::size_t) { panel(); }},
                      {ahead, ahead_item},
                      {u_items - u_ahead, [&](std::size_t b) { solve_block(u_ahead + b); }},
                      {rest, rest_item},
                      {restores, restore_block},
                      {helpers, [&](std::size_t) { pw.crew.help(); }}});
        return ok;
    }

    // Column blocks of `width` columns over columns q0..q1-1.
    static std::size_t col_blocks(int q0, int q1, int width) {
        return static_cast<std::size_t>((q1 - q0 + width - 1) / width);
    }

    // Block row `item` of the transposition: the pairs (i, j), (j, i) with j in its rows and
    // i >= j. Every pair belongs to exactly one block row, and the first block rows up to a
    // column complete every column before it.
    void transpose_block_row(std::size_t item) {
        const int jb = static_cast<int>(item) * kTransposeTile;
        for (int ib = jb; ib < n_; ib += kTransposeTile) {
            for (int j = jb; j < std::min(n_, jb + kTransposeTile); ++j) {
                for (int i = std::max(ib, j + 1); i < std::min(n_, ib + kTransposeTile); ++i) {
                    real* x = col(j) + 2 * i;
                    real* y = col(i) + 2 * j;
                    std::swap(x[0], y[0]);
                    std::swap(x[1], y[1]);
                }
            }
        }
    }

    // Columns c0..c1-1 of the panel p0..: the leaves on the calling thread, the updates
    // between them over the crew.
    bool factor(int p0, int c0, int c1, PanelWork& pw) {
        if (c1 - c0 <= kLeaf) {
            pw.bring_up_to(c1);
            return leaf(p0, c0, c1);
        }
        const int mid = c0 + first_half(c1 - c0);
        if (!factor(p0, c0, mid, pw)) return false;
        prepare(c0, mid, panel_);
        pw.bring_up_to(c1);
        update(c0, mid, mid, c1, panel_, pw.crew);
        return factor(p0, mid, c1, pw);
    }

    // Items of a crew loop over `units` equal units of `per_unit` products each: enough
    // work in each to outweigh its claim, at most two per thread.
    int crew_items(int units, long per_unit) const {
        if (threads_ == 1 || units <= 1) return 1;
        const long by_work = std::max<long>(1, static_cast<long>(units) * per_unit / kItemProducts);
        return static_cast<int>(std::min<long>({units, by_work, 2L * threads_}));
    }

    // Runs fn(u0, u1) over `units` units split into crew_items pieces.
    static void over_units(WorkCrew& crew, int units, int items, const std::function<void(int, int)>& fn) {
        crew.run(items, [&](int item) {
            fn(static_cast<int>(static_cast<long>(units) * item / items),
               static_cast<int>(static_cast<long>(units) * (item + 1) / items));
        });
    }

    // The plain column algorithm for columns c0..c1-1 of the panel p0.., whose steps before
    // c0 are applied. The panel's L columns take each interchange as it is chosen, so that a
    // column takes the interchanges of all its steps at once, and the panel ends up prepared
    // for its updates (restore undoes them).
    bool leaf(int p0, int c0, int c1) {
        for (int r = c0; r < c1; ++r) {
            real* s = col(r);
            for (int j = c0; j < r; ++j) swap_rows(s, j, piv_[j] - 1);
            for (int j = c0; j < r; ++j) {
                lu_axpy(n_ - j - 1, s + 2 * (j + 1), col(j) + 2 * (j + 1), s[2 * j], s[2 * j + 1]);
            }
            real d = s[2 * r] * s[2 * r] + s[2 * r + 1] * s[2 * r + 1];
            int p = r;
            for (int i = r + 1; i < n_; ++i) {
                const real di = s[2 * i] * s[2 * i] + s[2 * i + 1] * s[2 * i + 1];
                if (di >= d) {
                    d = di;
                    p = i;
                }
            }
            piv_[r] = p + 1;
            std::swap(s[2 * r], s[2 * p]);
            std::swap(s[2 * r + 1], s[2 * p + 1]);
            const bool singular = !(d > 0) || !std::isfinite(static_cast<double>(d));
            for (int j = p0; j < r && p != r; ++j) swap_rows(col(j), r, p);
            if (r < n_ - 1 && !singular) {
                const real rr = s[2 * r] / d, ri = -s[2 * r + 1] / d;
                for (int i = r + 1; i < n_; ++i) {
                    const real xr = s[2 * i], xi = s[2 * i + 1];
                    s[2 * i] = xr * rr - xi * ri;
                    s[2 * i + 1] = xr * ri + xi * rr;
                }
            }
            if (!(d >= 1e-10) && listing_ != nullptr) {
                std::fprintf(listing_, "\n  PIVOT(%d)= %16.8E", r, static_cast<double>(d));
            }
            if (singular) return false;
        }
        return true;
    }

    // The L columns of steps j0..j1-1 (each holding the later interchanges of the range, as
    // the leaves leave them) for their updates: the packed register tiles of the range's own
    // rows for U12 (the tile of rows j0 + b R .. holds the b R steps before it), and room for
    // those of the rows below j1, which pack_tiles fills.
    void prepare(int j0, int j1, Scratch& sc) {
        const int k = j1 - j0;

        const int tr = shape_.rows;
        const int blocks = (k + tr - 1) / tr;
        sc.triangle.ensure(triangle_offset(blocks));
        for (int b = 1; b < blocks; ++b) {
            const int i0 = j0 + b * tr;
            lu_pack_tile(b * tr, 0, b * tr, col(j0) + 2 * i0, static_cast<std::size_t>(lda_),
                         std::min(tr, j1 - i0), sc.triangle.data() + triangle_offset(b));
        }
        sc.zeros.assign(static_cast<std::size_t>(k), complex(0));
        const int tiles = (n_ - j1 + tr - 1) / tr;
        sc.packed.ensure(static_cast<std::size_t>(shape_.reals_per_step) * k * std::max(0, tiles));
    }

    // Packs the row tiles ta..tb-1 below j1 of the prepared steps j0..j1-1: a row block of
    // tiles at a time, a few steps across all its tiles, so that the reads go down a few
    // columns at once rather than across all k of them.
    void pack_tiles(int j0, int j1, Scratch& sc, int ta, int tb) {
        const int k = j1 - j0;
        const int tr = shape_.rows;
        const std::size_t tile_reals = static_cast<std::size_t>(shape_.reals_per_step) * k;
        for (int tc = ta; tc < tb; tc += kRowBlock / tr) {
            const int td = std::min(tb, tc + kRowBlock / tr);
            for (int ja = 0; ja < k; ja += kPackSteps) {
                for (int t = tc; t < td; ++t) {
                    const int i0 = j1 + t * tr;
                    lu_pack_tile(k, ja, std::min(k, ja + kPackSteps), col(j0) + 2 * i0,
                                 static_cast<std::size_t>(lda_), std::min(tr, n_ - i0),
                                 sc.packed.data() + t * tile_reals);
                }
            }
        }
    }

    // Undoes the later interchanges of the panel ending at j1 on its L columns ja..jb-1, in
    // reverse order: the stored L keeps the plain layout.
    void restore(int j1, int ja, int jb) {
        for (int j = ja; j < jb; ++j) {
            real* l = col(j);
            for (int t = j1 - 1; t > j; --t) swap_rows(l, t, piv_[t] - 1);
        }
    }

    static void swap_rows(real* c, int a, int b) {
        std::swap(c[2 * a], c[2 * b]);
        std::swap(c[2 * a + 1], c[2 * b + 1]);
    }

    // Reals of the U12 tiles before the tile of block b (block b holds b R steps).
    std::size_t triangle_offset(int b) const {
        return static_cast<std::size_t>(shape_.reals_per_step) * shape_.rows * b * (b - 1) / 2;
    }

    // Applies the prepared steps j0..j1-1 to columns q0..q1-1 (rows j0..n-1) over the crew:
    // interchanges and U12 = L11^-1 A12 in groups of register-tile columns, then
    // A22 -= L21 * U12 in row blocks of tiles, each packing its own rows of L21.
    void update(int j0, int j1, int q0, int q1, Scratch& sc, WorkCrew& crew) {
        if (q0 >= q1 || j0 >= j1) return;
        const int k = j1 - j0;
        const int ncols = q1 - q0;
        const int groups = (ncols + shape_.cols - 1) / shape_.cols;
        over_units(
            crew, groups, crew_items(groups, static_cast<long>(k) * k / 2 * shape_.cols), [&](int a, int b) {
                solve_u12_columns(j0, j1, q0 + a * shape_.cols, std::min(q1, q0 + b * shape_.cols), sc);
            });
        const int grows = n_ - j1;
        if (grows <= 0) return;
        const int tiles = (grows + shape_.rows - 1) / shape_.rows;
        over_units(crew, tiles, crew_items(tiles, static_cast<long>(shape_.rows) * k * ncols),
                   [&](int ta, int tb) {
                       pack_tiles(j0, j1, sc, ta, tb);
                       a22_tiles(j0, j1, q0, q1, ta, tb, sc);
                   });
    }

    // Column block `it` (`width` columns from q0) of the U12 rows of columns q0..q1-1.
    void solve_u12_block(int j0, int j1, int q0, int q1, int width, const Scratch& sc, std::size_t it,
                         bool interchanged) {
        const int qa = q0 + static_cast<int>(it) * width;
        solve_u12_columns(j0, j1, qa, std::min(q1, qa + width), sc, interchanged);
    }

    // The interchanges of steps j0..j1-1 on columns qa..qb-1. The rows they touch were last
    // written by an earlier panel's update and have left the caches: each column's are
    // asked for while the one before it is done.
    void interchange_columns(int j0, int j1, int qa, int qb) {
        for (int q = qa; q < qb; ++q) {
            if (q + 1 < qb) {
                const real* next = col(q + 1);
                for (int t = j0; t < j1; t += kLineComplex) __builtin_prefetch(next + 2 * t, 1);
                __builtin_prefetch(next + 2 * (j1 - 1), 1);
                for (int t = j0; t < j1; ++t) __builtin_prefetch(next + 2 * (piv_[t] - 1), 1);
            }
            real* s = col(q);
            for (int t = j0; t < j1; ++t) swap_rows(s, t, piv_[t] - 1);
        }
    }

    // Interchanges (unless already done) and U12 = L11^-1 A12 for columns qa..qb-1. The
    // rows of the range go in blocks of the tile's height: a block first takes the steps
    // before it as one register-tile update (its U rows above are final by then), then the
    // steps inside the block, row by row; every element still meets its steps in order.
    void solve_u12_columns(int j0, int j1, int qa, int qb, const Scratch& sc, bool interchanged = false) {
        if (!interchanged) interchange_columns(j0, j1, qa, qb);
        for (int q = qa, nc = 0; q < qb; q += nc) {
            nc = tile_cols(qb - q);
            const complex* ucol[kMaxTileCols];
            for (int c = 0; c < shape_.cols; ++c) {
                ucol[c] = c < nc ? reinterpret_cast<const complex*>(col(q + c) + 2 * j0) : sc.zeros.data();
            }
            for (int i0 = j0; i0 < j1; i0 += shape_.rows) {
                const int b = (i0 - j0) / shape_.rows;
                const int nr = std::min(shape_.rows, j1 - i0);
                const real* packed = sc.triangle.data() + triangle_offset(b);
                if (nr == shape_.rows) {
                    lu_tile_update_solve(i0 - j0, packed, col(i0) + 2 * i0, static_cast<std::size_t>(lda_),
                                         ucol, nc, reinterpret_cast<complex*>(col(q)) + i0, lda_);
                    continue;
                }
                if (b > 0) tile_update(i0 - j0, packed, ucol, nr, nc, q, i0);
                for (int c = 0; c < nc; ++c) {
                    real* s = col(q + c);
                    for (int j = i0; j < i0 + nr - 1; ++j) {
                        lu_axpy(i0 + nr - j - 1, s + 2 * (j + 1), col(j) + 2 * (j + 1), s[2 * j],
                                s[2 * j + 1]);
                    }
                }
            }
        }
    }

    // Columns of the next register tile when `remaining` columns are left: as many tiles as
    // full-width ones would take, of even width, since a narrow tile has too few accumulators
    // to keep the fma pipes busy (8 columns go as 4 + 4 rather than 6 + 2).
    int tile_cols(int remaining) const {
        const int tiles = (remaining + shape_.cols - 1) / shape_.cols;
        return (remaining + tiles - 1) / tiles;
    }

    // One register-tile update of the nr x nc block at row i0, column q (nr below the tile's
    // height through a padded copy).
    void tile_update(int k, const real* packed, const complex* const* ucol, int nr, int nc, int q, int i0) {
        complex* c0 = reinterpret_cast<complex*>(col(q)) + i0;
        if (nr == shape_.rows) {
            lu_tile_update(k, packed, ucol, nc, c0, lda_);
            return;
        }
        complex tile[kMaxTileRows * kMaxTileCols];
        for (int c = 0; c < nc; ++c)
            for (int r = 0; r < shape_.rows; ++r)
                tile[c * shape_.rows + r] = r < nr ? c0[r + static_cast<std::size_t>(c) * lda_] : complex(0);
        lu_tile_update(k, packed, ucol, nc, tile, shape_.rows);
        for (int c = 0; c < nc; ++c)
            for (int r = 0; r < nr; ++r)
                c0[r + static_cast<std::size_t>(c) * lda_] = tile[c * shape_.rows + r];
    }

    // Work items of A22 -= L21 * U12 below row j1 over columns q0..q1-1: row blocks by
    // column blocks of `width` columns.
    std::size_t a22_items(int j1, int q0, int q1, int width) const {
        const auto row_items = static_cast<std::size_t>((n_ - j1 + kRowBlock - 1) / kRowBlock);
        return row_items * col_blocks(q0, q1, width);
    }

    // One item of A22 -= L21 * U12 over register tiles (U12 of its columns solved): a row
    // block by a column block.
    void a22_item(int j0, int j1, int q0, int q1, int width, const Scratch& sc, std::size_t item) {
        const int tr = shape_.rows;
        const int tiles = (n_ - j1 + tr - 1) / tr;
        const int row_items = (n_ - j1 + kRowBlock - 1) / kRowBlock;
        const int rb = static_cast<int>(item % static_cast<std::size_t>(row_items));
        const int cb = static_cast<int>(item / static_cast<std::size_t>(row_items));
        const int qa = q0 + cb * width;
        const int ta = rb * (kRowBlock / tr);
        a22_tiles(j0, j1, qa, std::min(q1, qa + width), ta, std::min(tiles, ta + kRowBlock / tr), sc);
    }

    // A22 -= L21 * U12 on the row tiles ta..tb-1 below j1 (tile t at row j1 + t R) of
    // columns qa..qb-1.
    void a22_tiles(int j0, int j1, int qa, int qb, int ta, int tb, const Scratch& sc) {
        const int k = j1 - j0;
        const int tr = shape_.rows;
        const std::size_t tile_reals = static_cast<std::size_t>(shape_.reals_per_step) * k;
        const complex* ucol[kMaxTileCols];
        for (int q = qa, nc = 0; q < qb; q += nc) {
            nc = tile_cols(qb - q);
            for (int c = 0; c < shape_.cols; ++c) {
                ucol[c] = c < nc ? reinterpret_cast<const complex*>(col(q + c) + 2 * j0) : sc.zeros.data();
            }
            for (int t = ta; t < tb; ++t) {
                if (q + nc < qb)
                    prefetch_u12_lines(j0, k, q + nc, std::min(qb, q + nc + shape_.cols), t - ta, tb - ta);
                const int i0 = j1 + t * tr;
                tile_update(k, sc.packed.data() + t * tile_reals, ucol, std::min(tr, n_ - i0), nc, q, i0);
            }
        }
    }

    // Asks for the U12 rows (steps j0..j0+k-1) of the next tile columns qa..qb-1 while this
    // tile column's tiles run, a share of their cache lines before each of its `tiles`
    // tiles: rows another thread solved reach this core's caches before the kernel needs them.
    void prefetch_u12_lines(int j0, int k, int qa, int qb, int tile, int tiles) {
        const int lines = k * static_cast<int>(sizeof(complex)) / 64 + 1;
        const int per_tile = (lines + tiles - 1) / tiles;
        for (int l = tile * per_tile; l < std::min(lines, (tile + 1) * per_tile); ++l)
            for (int q = qa; q < qb; ++q)
                __builtin_prefetch(reinterpret_cast<const char*>(col(q) + 2 * j0) + 64 * l, 0, 3);
    }

    int n_;
    real* a_;
    int lda_;
    int* piv_;
    std::FILE* listing_;
    LuTileShape shape_;   // register tile of the kernels in use
    int col_block_;       // columns per work item: whole register tiles
    int threads_;         // threads of the pool, the caller's own included
    int ahead_block_;     // columns per work item of the next panel: narrower, the panel waits for them
    int panel_cols_;      // columns per top-level panel
    Scratch top_, next_;  // the steps of the top-level panel in use; of the one factored beside it
    Scratch panel_;       // the steps inside a panel
    // The panel whose interchanges every column right of it has taken (-1: none).
    int interchanged_panel_ = -1;
};

// x * conj(t) and x * t written out, as the transforms use them.
inline complex mul(const complex& x, const complex& t) {
    return {x.real() * t.real() - x.imag() * t.imag(), x.real() * t.imag() + x.imag() * t.real()};
}
inline complex mul_conj(const complex& x, const complex& t) { return mul(x, std::conj(t)); }

}  // namespace

bool lu_factor(int order, complex* block, int* pivots, int ndim, std::FILE* listing) {
    if (order <= 0) return true;
    Factorer f(order, block, ndim, pivots, listing);
    return f.factor_all();
}

void lu_solve(int order, const complex* block, const int* pivots, complex* rhs, int ndim) {
    const real* a = reinterpret_cast<const real*>(block);
    real* b = reinterpret_cast<real*>(rhs);
    std::vector<real> y(2 * static_cast<std::size_t>(order));
    for (int i = 0; i < order; ++i) {
        const int p = pivots[i] - 1;
        y[2 * i] = b[2 * p];
        y[2 * i + 1] = b[2 * p + 1];
        b[2 * p] = b[2 * i];
        b[2 * p + 1] = b[2 * i + 1];
        const real* l = a + 2 * static_cast<std::size_t>(i) * ndim;
        lu_axpy(order - i - 1, b + 2 * (i + 1), l + 2 * (i + 1), y[2 * i], y[2 * i + 1]);
    }
    for (int k = order - 1; k >= 0; --k) {
        complex sum(y[2 * k], y[2 * k + 1]);
        for (int c = k + 1; c < order; ++c) {
            const complex u = block[k + static_cast<std::size_t>(c) * ndim];
            sum -= mul(u, rhs[c]);
        }
        rhs[k] = sum / block[k + static_cast<std::size_t>(k) * ndim];
    }
}

void symmetric_solve(const complex* matrix, const int* pivots, complex* rhs, int neq, int np, int n, int mp,
                     int m, int nop, const complex* transform) {
    if (nop <= 1) {
        lu_solve(neq, matrix, pivots, rhs, neq);
        return;
    }
    const int npeq = np + 2 * mp;
    std::vector<complex> scratch(static_cast<std::size_t>(neq));
    const bool reorder = n != 0 && m != 0;
    if (reorder) {
        // Structure order (all segments, then all patch unknowns) -> section order.
        std::copy(rhs, rhs + neq, scratch.begin());
        int out = np;
        for (int k = 0; k < nop; ++k) {
            if (k != 0) {
                for (int i = 0; i < np; ++i) rhs[out++] = scratch[k * np + i];
            }
            if (k == nop - 1) break;
            for (int i = 0; i < 2 * mp; ++i) rhs[out++] = scratch[n + 2 * k * mp + i];
        }
    }
    auto T = [&](int k, int j) { return transform[k + j * nop]; };
    std::vector<complex> x(static_cast<std::size_t>(nop));
    for (int i = 0; i < npeq; ++i) {
        for (int k = 0; k < nop; ++k) x[k] = rhs[i + k * npeq];
        complex sum = 0;
        for (int k = 0; k < nop; ++k) sum += x[k];
        rhs[i] = sum / static_cast<real>(nop);
        for (int k = 1; k < nop; ++k) {
            complex s = x[0];
            for (int j = 1; j < nop; ++j) s += mul_conj(x[j], T(k, j));
            rhs[i + k * npeq] = s / static_cast<real>(nop);
        }
    }
    for (int k = 0; k < nop; ++k) {
        lu_solve(npeq, matrix + static_cast<std::size_t>(k) * npeq, pivots + k * npeq, rhs + k * npeq, neq);
    }
    for (int i = 0; i < npeq; ++i) {
        for (int k = 0; k < nop; ++k) x[k] = rhs[i + k * npeq];
        complex sum = 0;
        for (int k = 0; k < nop; ++k) sum += x[k];
        rhs[i] = sum;
        for (int k = 1; k < nop; ++k) {
            complex s = x[0];
            for (int j = 1; j < nop; ++j) s += mul(x[j], T(k, j));
            rhs[i + k * npeq] = s;
        }
    }
    if (reorder) {
        std::copy(rhs, rhs + neq, scratch.begin());
        for (int k = 0; k < nop; ++k) {
            for (int i = 0; i < np; ++i) rhs[k * np + i] = scratch[k * npeq + i];
            for (int i = 0; i < 2 * mp; ++i) rhs[n + 2 * k * mp + i] = scratch[k * npeq + np + i];
        }
    }
}

}  // namespace qir2c::QIR2C_BUILD
