// Factorisation and solution in the five storage cases: see factor_solve.hpp.
//
// Out of core the stored array S (sources along the rows) is factored without
// transposition, P S = L U, by pairs of column blocks, two blocks in core at a time:
//
//            block B1        block B2
//        +-------------+  +-------------+
//   g0   | L11 \ U11   |  |  A12        |   A12 := L11^-1 A12        (triangular solve)
//        +-------------+  +-------------+
//        | L21         |  |  A22        |   A22 := A22 - L21 A12     (product update)
//        +-------------+  +-------------+
//
// after B1's interchanges have been applied to B2's rows. The pair (B2 - 1, B2), the
// last to touch B2, then factors B2's own columns below its diagonal. Within a block
// the multipliers carry the block's own interchanges, and so they stay on file; the
// solve gives each block those of later blocks as it reads it.
//
// B2 may be several blocks side by side: the work area beside cm holds a group of
// later blocks, and each earlier block B1, read once per group, is applied to all of
// them in one product. Every element still takes the steps of the pairs (B1, B2) in
// the order of B1, each product summed over B1's own columns alone, so the factors
// are the same bits whatever the group.
//
// The earlier blocks stream past the group a few at a time, and the few are applied
// together: first all their interchanges, each one's multipliers taking those of the
// ones after it (as the solve does), then the triangular solves and products among their
// own rows in turn, and last one product chain for the rows below them all, in which
// each tile of the group takes the products of the few one after the other while it is
// in cache. Every element takes the same operations in the same order as block by
// block.
#include "qir42/solution/factor_solve.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/dispatch.hpp"
#include "platform/spin_wait.hpp"
#include "qir42/common/array.hpp"
#include "qir42/common/edit_format.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/solution/lu_blocked.hpp"
#include "qir42/solution/lu_column.hpp"
#include "qir42/solution/lu_kernels.hpp"
#include "qir42/solution/ngf_partition.hpp"
#include "qir42/solution/record_transfers.hpp"
#include "qir42/solution/scratch_files.hpp"
#include "qir42/solution/wall_clock.hpp"

namespace qir42 {
namespace {

int block_width(int b, int nb, int wb, int wl) { return b == nb ? wl : wb; }

// Applies to the w columns at a (leading dimension r) the work of the earlier block at
// l (columns g0 .. g0 + wb - 1 of the section, its interchanges ix[g0 ..]).
void apply_block(const complex* l, int r, int g0, int wb, const std::int32_t* ix, complex* a, int w) {
    std::vector<std::int32_t> piv(wb);
    for (int c = 0; c < wb; ++c) piv[c] = ix[g0 + c] - g0;
    lu_kernels::swap_rows(a + g0, r, piv.data(), wb, 0, w);
    lu_kernels::trsm_unit_lower(wb, w, l + g0, r, a + g0, r);
    lu_kernels::gemm_minus(r - g0 - wb, w, wb, l + g0 + wb, r, a + g0, r, a + g0 + wb, r);
}

// Factors the w columns at a whose first column is global column g (rows g .. r-1): one
// panel of the blocked LU, as a block of a group is.
void factor_block(complex* a, int r, int g, int w, std::int32_t* ix) {
    std::vector<std::int32_t> piv(w);
    lu_detail::factor_by_panels({r - g, w, w, g, "LFACTR"}, a + g, r, piv.data(), {});
    for (int c = 0; c < w; ++c) ix[g + c] = g + piv[c];
}

// apply_block for `count` consecutive earlier blocks at once, the first at global
// column g (each wb columns): each block's multipliers (its copy at l[i], rearranged
// here) take the interchanges of the blocks after it; then, stripe by stripe of the
// group's columns, the interchanges of all blocks and the solves and products among the
// blocks' own rows in turn, the stripe's rows of the blocks then copied side by side for
// the product chain of the rows below them all. The chain's tiles are items of the same
// loop, each starting once the stripes of its columns are done: claimed after those
// stripes, it waits only for work that is running.
void apply_blocks(complex* const* l, int count, int r, int g, int wb, const std::int32_t* ix, complex* a, int w) {
    if (count == 1) {
        apply_block(l[0], r, g, wb, ix, a, w);
        return;
    }
    std::vector<std::int32_t> piv(static_cast<std::size_t>(wb) * count);
    for (int i = 0; i < count; ++i) {
        const int gi = g + i * wb;
        std::int32_t* pi = piv.data() + static_cast<std::size_t>(i) * wb;
        for (int c = 0; c < wb; ++c) pi[c] = ix[gi + c] - gi;
        for (int e = 0; e < i; ++e) lu_kernels::swap_rows(l[e] + gi, r, pi, wb, 0, wb);
    }
    poll_stop_request();
    const int below = g + count * wb;
    const int m = r - below;
    constexpr int kStripe = 24;  // columns: a stripe's products stay below the size worth sharing
    const int stripes = (w + kStripe - 1) / kStripe;
    const lu_kernels::ChainItems tiles = lu_kernels::chain_items(m, w, wb, count);
    // The blocks' rows of the group, product t's column j at (t w + j) wb; kept from call
    // to call, since fresh pages for every set would cost more than the copy.
    thread_local std::vector<complex> rows_space;
    std::vector<complex>& rows = rows_space;  // this thread's, also in the items of other threads
    rows.resize(static_cast<std::size_t>(count) * w * wb);
    std::vector<std::atomic<bool>> solved(static_cast<std::size_t>(stripes));
    std::vector<const complex*> lower(static_cast<std::size_t>(count)), upper(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        lower[i] = l[i] + below;
        upper[i] = rows.data() + static_cast<std::ptrdiff_t>(i) * w * wb;
    }
    const int items = stripes + (m > 0 ? tiles.count() : 0);
    platform::parallel_for(static_cast<std::size_t>(items), [&](std::size_t item) {
        if (item < static_cast<std::size_t>(stripes)) {
            const int c0 = static_cast<int>(item) * kStripe;
            const int cw = std::min(kStripe, w - c0);
            complex* stripe = a + static_cast<std::int64_t>(c0) * r;
            for (int i = 0; i < count; ++i)
                lu_kernels::swap_rows(stripe + g + i * wb, r, piv.data() + static_cast<std::size_t>(i) * wb,
                                      wb, 0, cw);
            for (int i = 0; i < count; ++i) {
                const int gi = g + i * wb;
                lu_kernels::trsm_unit_lower(wb, cw, l[i] + gi, r, stripe + gi, r);
                lu_kernels::gemm_minus_here(below - gi - wb, cw, wb, l[i] + gi + wb, r, stripe + gi, r,
                                            stripe + gi + wb, r);
            }
            for (int i = 0; i < count; ++i)
                for (int j = 0; j < cw; ++j)
                    std::copy_n(stripe + static_cast<std::int64_t>(j) * r + g + i * wb, wb,
                                rows.data() + (static_cast<std::ptrdiff_t>(i) * w + c0 + j) * wb);
            solved[item].store(true, std::memory_order_release);
            return;
        }
        const int tile = static_cast<int>(item) - stripes;
        const int j0 = tiles.first_column(tile), j1 = std::min(w, j0 + tiles.stripe);
        for (int s = j0 / kStripe; s <= (j1 - 1) / kStripe; ++s)
            platform::spin_until(
                [&] { return solved[static_cast<std::size_t>(s)].load(std::memory_order_acquire); });
        lu_kernels::gemm_minus_chain_item(tiles, tile, m, w, wb, count, lower.data(), r, upper.data(),
                                          a + below, r);
    });
}

// The interchange of every step of a section (0-based rows, ix[i] >= i) from its final
// permutation ip (1-based): the loop that made ip from them (start from the identity,
// exchange entries i and ix[i] for each i in turn), run backwards. Steps before i leave
// entry i alone, so ix[i] is where the number ip[i] stood just before step i.
std::vector<std::int32_t> interchange_steps(const std::int32_t* ip, int r) {
    std::vector<std::int32_t> ix(static_cast<std::size_t>(r)), at(static_cast<std::size_t>(r)),
        where(static_cast<std::size_t>(r));
    for (int i = 0; i < r; ++i) at[i] = where[i] = i;
    for (int i = 0; i < r; ++i) {
        const std::int32_t v = ip[i] - 1, j = where[v], moved = at[i];
        ix[i] = j;
        at[j] = moved;
        where[moved] = j;
        at[i] = v;
        where[v] = i;
    }
    return ix;
}

// The final permutation (1-based) of a section from its interchanges.
void final_permutation(const std::int32_t* ix, int r, std::int32_t* ip) {
    for (int i = 0; i < r; ++i) ip[i] = i + 1;
    for (int i = 0; i < r; ++i) std::swap(ip[i], ip[ix[i]]);
}

// The w L columns of a block (rows 0 .. r-1) whose last own step is g_end - 1 take the
// interchanges of the steps after it, in order; undoing, they give them back, last first.
void later_interchanges(complex* block, int r, int w, int g_end, const std::int32_t* ix, bool undo) {
    constexpr int kColumns = 8;
    const auto items = static_cast<std::size_t>((w + kColumns - 1) / kColumns);
    platform::parallel_for(items, [&](std::size_t item) {
        for (int j = static_cast<int>(item) * kColumns;
             j < std::min(w, static_cast<int>(item + 1) * kColumns); ++j) {
            complex* col = block + static_cast<std::int64_t>(j) * r;
            if (undo) {
                for (int i = r - 1; i >= g_end; --i)
                    if (ix[i] != i) std::swap(col[i], col[ix[i]]);
            } else {
                for (int i = g_end; i < r; ++i)
                    if (ix[i] != i) std::swap(col[i], col[ix[i]]);
            }
        }
    });
}

// Caller's order (segments, then two unknowns per patch) to section order and back.
std::int64_t section_index(std::int64_t caller, int np, int n, int mp) {
    const int q = np + 2 * mp;
    if (caller <= n) return caller + ((caller - 1) / np) * 2 * mp;
    const std::int64_t p = (caller - n - 1) / 2 + 1, within = (caller - n - 1) % 2;
    const std::int64_t s = (p - 1) / mp, local = (p - 1) % mp;
    return s * q + np + 2 * local + within + 1;
}

// The work area beside cm: the blocks of a section that fit in 32 MiB, and always one
// (the read-ahead of the blocks streamed past it), never more than the section has.
constexpr std::int64_t kWorkAreaBytes = std::int64_t{32} << 20;

int work_area_blocks(std::int64_t block_numbers, int nb) {
    const std::int64_t fit = kWorkAreaBytes / (block_numbers * static_cast<std::int64_t>(sizeof(complex)));
    return static_cast<int>(std::clamp<std::int64_t>(fit, 1, std::max(nb, 1)));
}

// Earlier blocks applied to a group together: as many as fit in 8 MiB, at most eight.
// Two sets of them stream past the group (one applied while the next is read), the
// two blocks of cm among them, the rest in a space of their own.
constexpr std::int64_t kStreamSetBytes = std::int64_t{8} << 20;
constexpr int kMaxStreamSet = 8;

int stream_set_blocks(std::int64_t block_numbers) {
    const std::int64_t fit = kStreamSetBytes / (block_numbers * static_cast<std::int64_t>(sizeof(complex)));
    return static_cast<int>(std::clamp<std::int64_t>(fit, 1, kMaxStreamSet));
}

// n blocks of len numbers, or as many fewer (halving) as memory allows; none, with n
// 0, when not even `least` blocks can be had. Left untouched until the blocks are read
// into it, so that the system can back it with large pages: the products walk B down
// columns a whole block height apart, one small page each, more than the address
// caches hold.
array1<complex> blocks_space(std::int64_t len, int& n, int least) {
    array1<complex> space;
    for (; n >= least && n >= 1; n /= 2)
        if (space.allocate(len * n)) return space;
    n = 0;
    space.release();
    return space;
}

// The two sets of streamed blocks: cm's two blocks first, then the space's.
struct stream_sets {
    int per_set = 1;
    std::array<std::vector<complex*>, 2> set;
    stream_sets(complex* a, std::int64_t len, complex* space, int per) : per_set(per) {
        for (int i = 0; i < 2 * per; ++i) {
            complex* block = i < 2 ? a + i * len : space + (i - 2) * len;
            set[static_cast<std::size_t>(i % 2)].push_back(block);
        }
    }
};

// Without a work area, the two blocks of a alone: block b2 takes the work of every
// earlier block in turn (the same steps in the same order for every element as pair
// by pair, with each block written once instead of once per earlier block).
void factor_by_pairs(complex* a, int r, std::int32_t* sx, int nb, int wb, int wl, int u, std::int64_t base,
                     double& seconds) {
    const std::int64_t len = static_cast<std::int64_t>(r) * wb;
    complex* first = a;
    complex* second = a + len;
    if (nb == 1) {
        recin(first, u, 1, len, base + 1, "First read in FACIOD");
        const double t0 = wall_seconds();
        factor_block(first, r, 0, wl, sx);
        seconds += wall_seconds() - t0;
        recot(first, u, 1, len, base + 1, "First write in FACIOD");
    }
    for (int b2 = 2; b2 <= nb; ++b2) {
        recin(second, u, 1, len, base + b2, "Second read in FACIOD");
        for (int b1 = 1; b1 < b2; ++b1) {
            recin(first, u, 1, len, base + b1, "First read in FACIOD");
            const double t0 = wall_seconds();
            lfactr(a, r, b1, b2, sx, nb, wb, wl);
            seconds += wall_seconds() - t0;
            if (b1 == 1 && b2 == 2) recot(first, u, 1, len, base + b1, "First write in FACIOD");
        }
        recot(second, u, 1, len, base + b2, "Second write in FACIOD");
    }
}

// The group at `group` (its first block t0, its blocks len numbers apart, cols columns in
// all) factored block by block, each block applied to the blocks after it, the next
// of them factored beside that work on the rest (the same operations on every element
// as one block after another); each block written behind as soon as it is done, and
// the block of the next group that takes its place read behind that. Returns the
// ticket of the last such read (0: none).
std::uint64_t factor_in_group(complex* group, std::int64_t len, int t0, int cols, int per_group, int r,
                              std::int32_t* sx, int nb, int wb, int u, std::int64_t base,
                              record_transfers& io) {
    std::uint64_t next_read = 0;
    const int c0 = (t0 - 1) * wb;
    lu_detail::factor_by_panels({r - c0, cols, wb, c0, "LFACTR"}, group + c0, r, sx + c0, [&](int first) {
        const int b = t0 + first / wb;
        complex* block = group + (b - t0) * len;
        io.write(block, u, len, base + b, b == 1 ? "First write in FACIOD" : "Second write in FACIOD");
        if (b + per_group <= nb)
            next_read = io.read(block, u, len, base + b + per_group, "Second read in FACIOD");
    });
    for (int g = c0; g < c0 + cols; ++g) sx[g] += c0;
    return next_read;
}

// The same steps for every element, per_group later blocks at a time in the work area:
// the earlier blocks stream past the group a set at a time, each set read while the one
// before it is applied to the whole group at once (one wide product chain instead of
// one product per block and group block); then the group's own blocks are factored
// and applied to those after them, in order, and written behind the next group's work.
void factor_by_groups(complex* group, int per_group, const stream_sets& stream, int r,
                      std::int32_t* sx, int nb, int wb, int wl, int u, std::int64_t base, double& seconds) {
    const std::int64_t len = static_cast<std::int64_t>(r) * wb;
    // One queue: a group block read runs after the write of the block it replaces.
    record_transfers io;
    {
        // Nothing to overlap the first group's reads with: they share out over a few
        // transfer threads, so that the copies and the first touches of the fresh
        // memory run side by side.
        constexpr int kFirstReaders = 4;
        std::array<record_transfers, kFirstReaders> first;
        for (int b = 1; b <= std::min(nb, per_group); ++b)
            first[static_cast<std::size_t>(b % kFirstReaders)].read(
                group + (b - 1) * len, u, len, base + b,
                b == 1 ? "First read in FACIOD" : "Second read in FACIOD");
        for (record_transfers& reader : first) reader.wait_all();
    }
    // The sets of earlier blocks of the group starting at block t0: set i holds blocks
    // first(i) .. first(i) + count(t0, i) - 1.
    const auto first_of = [&](int i) { return 1 + i * stream.per_set; };
    const auto count_of = [&](int t0, int i) { return std::min(stream.per_set, t0 - first_of(i)); };
    const auto read_set = [&](int t0, int i) {
        std::uint64_t last = 0;
        for (int e = 0; e < count_of(t0, i); ++e)
            last = io.read(stream.set[static_cast<std::size_t>(i % 2)][static_cast<std::size_t>(e)], u, len,
                           base + first_of(i) + e, "First read in FACIOD");
        return last;
    };
    std::uint64_t group_read = 0, set_read = 0;
    for (int t0 = 1; t0 <= nb; t0 += per_group) {
        const int t1 = std::min(nb, t0 + per_group - 1);
        const int cols = (t1 - t0) * wb + block_width(t1, nb, wb, wl);
        const int sets = (t0 - 1 + stream.per_set - 1) / stream.per_set;
        io.wait_through(group_read);
        for (int i = 0; i < sets; ++i) {
            io.wait_through(set_read);
            if (i + 1 < sets) set_read = read_set(t0, i + 1);
            const double t = wall_seconds();
            apply_blocks(stream.set[static_cast<std::size_t>(i % 2)].data(), count_of(t0, i), r,
                         (first_of(i) - 1) * wb, wb, sx, group, cols);
            seconds += wall_seconds() - t;
        }
        // The stream is done with its sets: the next group's first set is read while this
        // group is factored, ahead of the blocks written behind it, when it holds none
        // of this group's blocks (else after them, once they are written).
        const bool set_ahead = t1 < nb && count_of(t1 + 1, 0) < t0;
        if (set_ahead) set_read = read_set(t1 + 1, 0);
        const double t = wall_seconds();
        group_read = factor_in_group(group, len, t0, cols, per_group, r, sx, nb, wb, u, base, io);
        seconds += wall_seconds() - t;
        if (t1 < nb && !set_ahead) set_read = read_set(t1 + 1, 0);
    }
    io.wait_all();
}

}  // namespace

void lfactr(complex* a, int r, int b1, int b2, std::int32_t* ix, int nb, int wb, int wl) {
    complex* first = a;
    complex* second = a + static_cast<std::int64_t>(r) * wb;
    const int w2 = block_width(b2, nb, wb, wl);
    if (b1 == 1 && b2 == 2) factor_block(first, r, 0, wb, ix);
    apply_block(first, r, (b1 - 1) * wb, wb, ix, second, w2);
    if (b2 == b1 + 1) factor_block(second, r, (b2 - 1) * wb, w2, ix);
}

void faciod(complex* a, int r, int k, std::int32_t* ip, int nb, int wb, int wl, int u) {
    factor_detail::faciod_in_groups(a, r, k, ip, nb, wb, wl, u,
                                    work_area_blocks(static_cast<std::int64_t>(r) * wb, nb));
}

void factor_detail::faciod_in_groups(complex* a, int r, int k, std::int32_t* ip, int nb, int wb, int wl, int u,
                                     int per_group) {
    std::vector<std::int32_t> ix;
    try {
        ix.assign(static_cast<std::size_t>(r) * k, 0);
    } catch (const std::bad_alloc&) {
        write_line(unit_numbers::listing, " FACIOD: Error allocating IX");
        stop();
    }
    const std::int64_t len = static_cast<std::int64_t>(r) * wb;
    array1<complex> group = blocks_space(len, per_group, 1);
    // The stream's own space: the sets' blocks beyond cm's two, none without a group.
    int per_set = group.size() == 0 ? 1 : stream_set_blocks(len);
    int extra = 2 * per_set - 2;
    array1<complex> space = blocks_space(len, extra, 2 * per_set - 2);
    if (extra < 2 * per_set - 2) per_set = 1;
    const stream_sets stream(a, len, space.data(), per_set);
    double seconds = 0.0;
    for (int s = 0; s < k; ++s) {
        std::int32_t* sx = ix.data() + static_cast<std::int64_t>(s) * r;
        const std::int64_t base = static_cast<std::int64_t>(s) * nb;
        if (group.size() == 0)
            factor_by_pairs(a, r, sx, nb, wb, wl, u, base, seconds);
        else
            factor_by_groups(group.data(), per_group, stream, r, sx, nb, wb, wl, u, base, seconds);
    }
    group.release();
    space.release();
    write(unit_numbers::listing, "(/,' CP TIME TAKEN FOR FACTORIZATION = ',1PE12.5,' SEC.')", seconds);
    // The blocks stay on file as factored, each L column in the row order of its own
    // block's last step: the solve gives each block the later interchanges as it reads
    // it (from ip), instead of a pass that reads, rearranges and rewrites every block.
    for (int s = 0; s < k; ++s)
        final_permutation(ix.data() + static_cast<std::int64_t>(s) * r, r,
                          ip + static_cast<std::int64_t>(s) * r);
}

void factored_record_order(complex* record, std::int64_t rec, int q, int neq, const std::int32_t* ip,
                           bool to_final) {
    const bool sections = matpar.ICASE == 5;
    const int r = sections ? q : neq;
    const int nb = sections ? matpar.sect_blocks : matpar.file_blocks;
    const int wb = sections ? matpar.sect_cols_per_block : matpar.cols_per_block;
    const int wl = sections ? matpar.sect_cols_last_block : matpar.cols_last_block;
    const int s = static_cast<int>((rec - 1) / nb), b = static_cast<int>((rec - 1) % nb) + 1;
    const std::vector<std::int32_t> ix = interchange_steps(ip + static_cast<std::int64_t>(s) * r, r);
    const int w = block_width(b, nb, wb, wl);
    later_interchanges(record, r, w, (b - 1) * wb + w, ix.data(), !to_final);
}

void factrs(int q, int neq, complex* cm, std::int32_t* ip, int u1, int u2) {
    const int k = neq / q;
    const int icase = matpar.ICASE;
    if (icase <= 2) {
        for (int s = 0; s < k; ++s)
            factr(q, cm + static_cast<std::int64_t>(s) * q, ip + static_cast<std::int64_t>(s) * q, neq);
        return;
    }
    if (icase == 3) {
        faciod(cm, neq, 1, ip, matpar.file_blocks, matpar.cols_per_block, matpar.cols_last_block, u1);
        return;
    }
    // Cases 4 and 5: regroup the rows of each section into records of q numbers.
    daclose(u2, true);
    daopen(u2, "TAPE12.QIR", "unknown", "", q);
    const std::int64_t block_len = static_cast<std::int64_t>(neq) * matpar.cols_per_block;
    for (int s = 0; s < k; ++s) {
        for (int b = 1; b <= matpar.file_blocks; ++b) {
            if (s == 0 || matpar.file_blocks > 1)
                recin(cm, u1, 1, block_len, b, "Read in DO 5 loop in FACTRS");
            const int w = block_width(b, matpar.file_blocks, matpar.cols_per_block, matpar.cols_last_block);
            for (int c = 0; c < w; ++c) {
                const std::int64_t rec =
                    static_cast<std::int64_t>(s) * q + (b - 1) * matpar.cols_per_block + c + 1;
                const complex* col =
                    cm + static_cast<std::int64_t>(c) * neq + static_cast<std::int64_t>(s) * q;
                recot(col, u2, 1, q, rec, "Write unit IU2 in FACTRS");
            }
        }
    }
    daclose(u1, true);
    if (icase == 4) {
        const std::int64_t sq = static_cast<std::int64_t>(q) * q;
        daopen(u1, "TAPE11.DAT", "unknown", "", sq);
        for (int s = 0; s < k; ++s) {
            for (int c = 0; c < q; ++c)
                recin(cm + static_cast<std::int64_t>(c) * q, u2, 1, q,
                      static_cast<std::int64_t>(s) * q + c + 1, "Read submatrix for ICASE=4 in FACTRS");
            factr(q, cm, ip + static_cast<std::int64_t>(s) * q, q);
            recot(cm, u1, 1, sq, s + 1, "Writing factored submatrices from FACTRS");
        }
    } else {
        const int sb = matpar.sect_blocks, sw = matpar.sect_cols_per_block, sl = matpar.sect_cols_last_block;
        const std::int64_t len = static_cast<std::int64_t>(q) * sw;
        daopen(u1, "TAPE11.DAT", "unknown", "", len);
        for (int s = 0; s < k; ++s) {
            for (int b = 1; b <= sb; ++b) {
                const int w = block_width(b, sb, sw, sl);
                for (std::int64_t e = 0; e < len; ++e) cm[e] = 0.0;
                for (int c = 0; c < w; ++c)
                    recin(cm + static_cast<std::int64_t>(c) * q, u2, 1, q,
                          static_cast<std::int64_t>(s) * q + (b - 1) * sw + c + 1,
                          "Read submatrix block for ICASE=5 in FACTRS");
                recot(cm, u1, 1, len, static_cast<std::int64_t>(s) * sb + b,
                      "Writing blocks of submatrices from FACTRS");
            }
        }
        faciod(cm, q, k, ip, sb, sw, sl, u1);
    }
    daclose(u2, true);
}

void ltsolv(complex* a, int r, const std::int32_t* ip, complex* b, int neq, int nrh, int nb, int wb, int wl,
            std::int64_t base, int u) {
    factor_detail::ltsolv_in_ring(a, r, ip, b, neq, nrh, nb, wb, wl, base, u,
                                  work_area_blocks(static_cast<std::int64_t>(r) * wb, nb));
}

void factor_detail::ltsolv_in_ring(complex* a, int r, const std::int32_t* ip, complex* b, int neq, int nrh,
                                   int nb, int wb, int wl, std::int64_t base, int u, int ring_blocks) {
    const std::int64_t len = static_cast<std::int64_t>(r) * wb;
    // The blocks pass through a ring of slots, a (which holds only one: what follows it may
    // be in use) and as many of the solve's own as fit in the work area, each block read
    // ahead into its slot on one of a few transfer threads: the arithmetic per block is
    // small beside its read. The backward pass starts with the blocks the forward pass left
    // in the ring. Without the memory, the reads and the work take turns in a.
    int extra = std::clamp(ring_blocks, 1, std::max(nb, 1)) - 1;
    array1<complex> space = blocks_space(len, extra, 1);
    const int ring = 1 + extra;
    const auto slot = [&](int blk) {
        const int i = (blk - 1) % ring;
        return i == 0 ? a : space.data() + (i - 1) * len;
    };
    constexpr int kReaders = 4;
    std::array<record_transfers, kReaders> readers;
    std::vector<std::uint64_t> ticket(static_cast<std::size_t>(nb) + 1, 0);
    const auto read = [&](int blk, const char* trace) {
        ticket[static_cast<std::size_t>(blk)] =
            readers[static_cast<std::size_t>(blk % kReaders)].read(slot(blk), u, len, base + blk, trace);
    };
    const auto wait = [&](int blk) {
        readers[static_cast<std::size_t>(blk % kReaders)].wait_through(ticket[static_cast<std::size_t>(blk)]);
    };
    // Blocks from first to last (step +1 or -1); those within `ahead` of the first are in
    // their slots already, or read here first.
    const auto pass = [&](int first, int step, bool in_hand, const char* trace, const auto& work) {
        const int last = step > 0 ? nb : 1;
        const int ahead = std::min(ring, nb);
        if (!in_hand)
            for (int i = 0; i < ahead; ++i) read(first + i * step, trace);
        for (int blk = first;; blk += step) {
            const bool held = in_hand && (blk - first) * step < ahead;
            if (!held) wait(blk);
            work(slot(blk), blk);
            const int next = blk + ring * step;
            if ((step > 0 && next <= last) || (step < 0 && next >= last)) read(next, trace);
            if (blk == last) break;
        }
    };
    pass(1, 1, false, "First read in LTSOLV", [&](complex* block, int blk) {
        const int w = block_width(blk, nb, wb, wl);
        for (int h = 0; h < nrh; ++h) {
            complex* x = b + static_cast<std::int64_t>(h) * neq;
            for (int c = 0; c < w; ++c) {
                const int g = (blk - 1) * wb + c;
                const complex* col = block + static_cast<std::int64_t>(c) * r;
                complex s = x[g];
                for (int kk = 0; kk < g; ++kk) s -= col[kk] * x[kk];
                x[g] = s / col[g];
            }
        }
    });
    const std::vector<std::int32_t> ix = interchange_steps(ip, r);
    pass(nb, -1, true, "Second read in LTSOLV", [&](complex* block, int blk) {
        const int w = block_width(blk, nb, wb, wl);
        later_interchanges(block, r, w, (blk - 1) * wb + w, ix.data(), false);
        for (int h = 0; h < nrh; ++h) {
            complex* x = b + static_cast<std::int64_t>(h) * neq;
            for (int c = w - 1; c >= 0; --c) {
                const int g = (blk - 1) * wb + c;
                const complex* col = block + static_cast<std::int64_t>(c) * r;
                complex s = x[g];
                for (int kk = g + 1; kk < r; ++kk) s -= col[kk] * x[kk];
                x[g] = s;
            }
        }
    });
    std::vector<complex> y(r);
    for (int h = 0; h < nrh; ++h) {
        complex* x = b + static_cast<std::int64_t>(h) * neq;
        for (int i = 0; i < r; ++i) y[ip[i] - 1] = x[i];
        std::copy(y.begin(), y.end(), x);
    }
}

void solves(complex* a, const std::int32_t* ip, complex* b, int neq, int nrh, int np, int n, int mp, int m,
            int u) {
    const int q = np + 2 * mp;
    const int k = neq / q;
    const int icase = matpar.ICASE;
    std::vector<complex> y(std::max(neq, k));
    const auto& ssx = symmetry_mod.ssx;
    if (k >= 2) {
        for (int h = 0; h < nrh; ++h) {
            complex* x = b + static_cast<std::int64_t>(h) * neq;
            for (int c = 1; c <= n + 2 * m; ++c) y[section_index(c, np, n, mp) - 1] = x[c - 1];
            std::copy(y.begin(), y.begin() + neq, x);
            std::vector<complex> v(k);
            for (int i = 0; i < q; ++i) {
                complex sum = 0.0;
                for (int s = 0; s < k; ++s) {
                    v[s] = x[i + s * q];
                    sum += v[s];
                }
                x[i] = sum / static_cast<double>(k);
                for (int kp = 2; kp <= k; ++kp) {
                    complex t = v[0];
                    for (int s = 2; s <= k; ++s) t += std::conj(ssx(kp, s)) * v[s - 1];
                    x[i + (kp - 1) * q] = t / static_cast<double>(k);
                }
            }
        }
    }
    for (int s = 0; s < k; ++s) {
        const std::int64_t off = static_cast<std::int64_t>(s) * q;
        if (icase == 4) recin(a, u, 1, static_cast<std::int64_t>(q) * q, s + 1, "Read for ICASE=4 in SOLVES");
        if (icase <= 2 || icase == 4) {
            const complex* f = icase == 4 ? a : a + off;
            const int ld = icase == 4 ? q : neq;
            for (int h = 0; h < nrh; ++h)
                solve(q, f, ip + off, b + static_cast<std::int64_t>(h) * neq + off, ld);
        } else {
            ltsolv(a, q, ip + off, b + off, neq, nrh, matpar.sect_blocks, matpar.sect_cols_per_block,
                   matpar.sect_cols_last_block, static_cast<std::int64_t>(s) * matpar.sect_blocks, u);
        }
    }
    if (k >= 2) {
        for (int h = 0; h < nrh; ++h) {
            complex* x = b + static_cast<std::int64_t>(h) * neq;
            std::vector<complex> v(k);
            for (int i = 0; i < q; ++i) {
                complex sum = 0.0;
                for (int s = 0; s < k; ++s) {
                    v[s] = x[i + s * q];
                    sum += v[s];
                }
                x[i] = sum;
                for (int kp = 2; kp <= k; ++kp) {
                    complex t = v[0];
                    for (int s = 2; s <= k; ++s) t += ssx(kp, s) * v[s - 1];
                    x[i + (kp - 1) * q] = t;
                }
            }
            for (int c = 1; c <= n + 2 * m; ++c) y[c - 1] = x[section_index(c, np, n, mp) - 1];
            std::copy(y.begin(), y.begin() + neq, x);
        }
    }
}

void solgf(complex* b) {
    const auto& md = model_data;
    if (matpar.ICASX != 0) {
        solgf_partitioned(b);
        return;
    }
    solves(cmarray.cm.data(), cmarray.ip.data(), b, cmarray.neq, 1, md.np, md.n, md.mp, md.m,
           unit_numbers::matrix_scratch);
}

}  // namespace qir42
