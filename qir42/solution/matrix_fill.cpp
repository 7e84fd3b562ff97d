// Interaction matrix fill: see matrix_fill.hpp.
#include "qir42/solution/matrix_fill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <span>
#include <vector>

#include "platform/dispatch.hpp"
#include "qir42/common/edit_format.hpp"
#include "qir42/common/held_output.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/common/stop_request.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/segment_efield.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/record_transfers.hpp"
#include "qir42/solution/scratch_files.hpp"

namespace qir42 {
namespace {

bool has_loads() {
    return (zload_sheath.nload > 0 || zload_sheath.nlodf > 0) && zload_sheath.zarray.allocated();
}
bool has_sheaths() {
    return (zload_sheath.nins > 0 || zload_sheath.ninsf > 0) && zload_sheath.brins.allocated();
}

void load_source_segment(int j) {
    const auto& md = model_data;
    dataj.kj = crnt_mod.xks(j);
    dataj.s = md.si(j);
    dataj.b = md.bi(j);
    dataj.xj = md.x(j);
    dataj.yj = md.y(j);
    dataj.zj = md.z(j);
    dataj.cabj = md.cab(j);
    dataj.sabj = md.sab(j);
    dataj.salpj = md.salp(j);
    dataj.zload = has_loads() ? zload_sheath.zarray(j) : complex(0.0);
    const int q = juncq_mod.ipqend(j);
    dataj.end1 = (q == 1 || q == 3) ? 160000 : md.icon1(j);
    dataj.end2 = (q == 2 || q == 3) ? 160000 : md.icon2(j);
}

// A segment lying in a perfect ground plane: every field it sees and every field it
// makes is cancelled by the images, so its equation reads 0 = 0. Its current is then
// whatever the ground plane carries beneath it, and the structure's other currents are
// those without it; the equation is replaced by "no current at its centre" (constant
// and cosine parts of the basis), so the wire carries none, as over a real conductor.
bool lies_in_perfect_ground_plane(int j) {
    if (gnd.ground_flag != 2 || gnd.ground_type != 1) return false;
    const auto& md = model_data;
    const double rise = std::abs(0.5 * md.si(j) * md.salp(j));
    return std::abs(md.z(j)) + rise <= 0.001 * md.si(j);
}

// Work items of shared-out sources: at most 64 observation segments each, and eight per
// thread where the columns allow, so that the last round of items, which some threads
// sit out, is a small part of the hand-out; a column block on file may be narrow (41
// columns of a 3000-segment wire at MX 500), and its items go down to one segment each,
// so that every thread has one.
int observations_per_item(int columns) {
    const int threads = static_cast<int>(platform::thread_count());
    return std::clamp(columns / (8 * threads), 1, 64);
}
// Sources per hand-out to the pool: some 262144 fields, at least 32 sources (every
// hand-out waits for its slowest item and wakes the pool again, the more so on a busy
// machine).
std::size_t sources_per_group(int columns) {
    return static_cast<std::size_t>(std::clamp(262144 / std::max(columns, 1), 32, 4096));
}

// A wire source as the fill uses it: its segment block and its junction terms (the
// unknowns it feeds and their coefficients), taken from dataj and segj_mod.
struct junction_term {
    int row;
    complex a, b, c;
};
struct wire_source {
    int j;
    dataj_block data;
    std::vector<junction_term> terms;
};

// Loads source segment j and takes it with the junction terms trio left in segj_mod.
wire_source take_source(int j) {
    load_source_segment(j);
    wire_source w{j, dataj, {}};
    for (int l = 1; l <= segj_mod.jsno; ++l)
        w.terms.push_back({segj_mod.jco(l), segj_mod.ax(l), segj_mod.bx(l), segj_mod.cx(l)});
    return w;
}

// Whether the observation segments i1 .. i2 of the sources may be shared out: enough
// of them, a ground whose fields need no interpolation tables (those keep their working
// state in common blocks), and no pair across the interface, whose error stop has to
// come from the first such pair alone.
bool share_observations(std::span<const wire_source> sources, int i1, int i2) {
    if (i2 - i1 + 1 < 2 * observations_per_item(i2 - i1 + 1)) return false;
    if (gnd.ground_flag != 2) return true;
    if (gnd.ground_type == 2 || gnd.ground_type == 3) return false;
    const auto& md = model_data;
    for (const wire_source& w : sources)
        for (int i = i1; i <= i2; ++i)
            if (md.z(i) * w.data.zj < 0.0) return false;
    return true;
}

// The column of observation segment i for source w, whose block is in dataj.
void cmww_column(const wire_source& w, int i, int i1, const fill_target& out) {
    const auto& md = model_data;
    const int j = w.j;
    const complex k = gnd.k_upper;
    efld(md.x(i), md.y(i), md.z(i));
    const double t[3] = {md.cab(i), md.sab(i), md.salp(i)};
    complex tk = (dataj.exk * t[0] + dataj.eyk * t[1] + dataj.ezk * t[2]) / k;
    complex ts = (dataj.exs * t[0] + dataj.eys * t[1] + dataj.ezs * t[2]) / k;
    complex tc = (dataj.exc * t[0] + dataj.eyc * t[1] + dataj.ezc * t[2]) / k;
    if (i == j) {
        if (zload_sheath.nload > 0 || zload_sheath.nlodf > 0) tk -= dataj.zload;
        if (has_sheaths() && zload_sheath.brins(j) > 0.0) {
            const bool upper = md.z(j) >= 0.0;
            const complex eta_m = upper ? gnd.eta_upper : gnd.eta_ground;
            const complex eps_m = upper ? gnd.eps_upper : gnd.eps_ground;
            const complex k_m = upper ? gnd.k_upper : gnd.k_ground;
            const complex eps_s = zload_sheath.ceins(j);
            const complex xk = crnt_mod.xks(j);
            tc -= xk * xk * std::log(zload_sheath.brins(j) / md.bi(j)) * complex(0.0, 1.0) * eta_m *
                  (eps_s - eps_m) / (k_m * constn.twopi * eps_s) / k;
        }
        if (lies_in_perfect_ground_plane(j)) {
            tk = 1.0;
            ts = 0.0;
            tc = 1.0;
        }
    }
    for (const junction_term& term : w.terms) out.add(term.row, i - i1 + 1, tk * term.a + ts * term.b + tc * term.c);
}

// The sources, in turn, on observation segments i1 .. i2. Shared out, each work item
// owns a stripe of columns and takes the sources in turn, so every element takes its
// terms in the serial order; the calling thread's segment block is then left as the
// serial fill leaves it (the last source, its fields at the last segment).
void fill_sources(std::span<const wire_source> sources, int i1, int i2, const fill_target& out) {
    if (sources.empty() || i1 > i2) return;
    if (!share_observations(sources, i1, i2)) {
        for (const wire_source& w : sources) {
            dataj = w.data;
            for (int i = i1; i <= i2; ++i) cmww_column(w, i, i1, out);
        }
        return;
    }
    const int per_item = observations_per_item(i2 - i1 + 1);
    const auto items = static_cast<std::size_t>((i2 - i1 + per_item) / per_item);
    // A field routine may print (an insulated wire's quadrature warning) or stop: what a
    // (source, stripe) pair prints is held and written afterwards in the serial order,
    // sources outer and stripes inner, up to the first pair that stopped. Only the pairs
    // that printed or stopped are kept: a narrow block has some hundred thousand pairs.
    struct pair_output {
        std::size_t source, item;
        held_output printed;
        std::exception_ptr ended;
    };
    std::vector<std::vector<pair_output>> kept(items);
    platform::parallel_for(items, [&](std::size_t item) {
        const int first = i1 + static_cast<int>(item) * per_item;
        const int last = std::min(i2, first + per_item - 1);
        for (std::size_t s = 0; s < sources.size(); ++s) {
            held_output printed;
            std::exception_ptr ended;
            {
                const hold_output hold(printed);
                try {
                    dataj = sources[s].data;
                    for (int i = first; i <= last; ++i) cmww_column(sources[s], i, i1, out);
                } catch (...) {
                    ended = std::current_exception();
                }
            }
            if (!printed.empty() || ended) kept[item].push_back({s, item, std::move(printed), ended});
            if (ended) return;
        }
    });
    std::vector<pair_output*> in_order;
    for (auto& item : kept)
        for (pair_output& p : item) in_order.push_back(&p);
    std::sort(in_order.begin(), in_order.end(), [](const pair_output* a, const pair_output* b) {
        return a->source != b->source ? a->source < b->source : a->item < b->item;
    });
    for (pair_output* p : in_order) {
        p->printed.write_out();
        if (p->ended) std::rethrow_exception(p->ended);
    }
    const auto& md = model_data;
    dataj = sources.back().data;
    efld(md.x(i2), md.y(i2), md.z(i2));
}

// trio's junction lists of source segment j, their unknowns numbered section by section.
void take_junctions(int j, int np, int mp) {
    trio(j);
    for (int l = 1; l <= segj_mod.jsno; ++l) {
        const int s = segj_mod.jco(l);
        segj_mod.jco(l) = s + ((s - 1) / np) * 2 * mp;
    }
}

// Sets columns 0 .. columns - 1 of cm to zero, in stripes over the pool: a block of a
// long wire is tens of megabytes, one thread's memory traffic alone.
void clear_columns(complex* cm, int nrow, int columns) {
    const std::int64_t total = static_cast<std::int64_t>(nrow) * columns;
    constexpr std::int64_t stripe = 1 << 16;  // elements, a megabyte
    const auto stripes = static_cast<std::size_t>((total + stripe - 1) / stripe);
    platform::parallel_for(stripes, [&](std::size_t s) {
        const std::int64_t first = static_cast<std::int64_t>(s) * stripe;
        std::fill(cm + first, cm + std::min(total, first + stripe), complex(0.0));
    });
}

// The fill's own space for a matrix on file: two sets of blocks side by side, so that
// several blocks are filled at once (a narrow block has too few columns to share out
// well) and one set is written behind while the other is filled; each set as many
// blocks as fit in 16 MiB. None (per_set 0) for blocks of more than 16 MiB, or without
// the memory: the fill then works in cm a block at a time.
constexpr std::int64_t kFillSetBytes = std::int64_t{16} << 20;

int fill_set_blocks(std::int64_t record_numbers, int blocks) {
    const std::int64_t fit = kFillSetBytes / (record_numbers * static_cast<std::int64_t>(sizeof(complex)));
    return static_cast<int>(std::min<std::int64_t>(fit, blocks));
}

struct fill_sets {
    std::vector<complex> space;
    int per_set = 0;
    std::int64_t record = 0;
    // per_set blocks a set, or as many fewer (halving) as memory allows.
    fill_sets(std::int64_t record_numbers, int wanted) : record(record_numbers) {
        for (per_set = wanted; per_set >= 1; per_set /= 2) {
            try {
                space.resize(2 * static_cast<std::size_t>(record_numbers) * static_cast<std::size_t>(per_set));
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        per_set = 0;
    }
    complex* set(int i) { return space.data() + i * per_set * record; }
};

}  // namespace

void cmww(int j, int i1, int i2, const fill_target& out) {
    const wire_source w = take_source(j);
    fill_sources({&w, 1}, i1, i2, out);
}

void symmetry_transform(complex* cm, int nrow, int q, int k_sections, int columns) {
    if (k_sections < 2) return;
    const auto& ssx = symmetry_mod.ssx;
    std::vector<complex> y(k_sections);
    for (int c = 0; c < columns; ++c) {
        complex* col = cm + static_cast<std::int64_t>(c) * nrow;
        for (int i = 0; i < q; ++i) {
            complex sum = 0.0;
            for (int k = 0; k < k_sections; ++k) {
                y[k] = col[i + k * q];
                sum += y[k];
            }
            col[i] = sum;
            for (int kp = 2; kp <= k_sections; ++kp) {
                complex v = y[0];
                for (int k = 2; k <= k_sections; ++k) v += ssx(kp, k) * y[k - 1];
                col[i + (kp - 1) * q] = v;
            }
        }
    }
}

void cmset(int nrow, complex* cm, int unit) {
    const bool sets = matpar.ICASE > 2 && matpar.file_blocks > 1;
    fill_detail::cmset_in_sets(
        nrow, cm, unit,
        sets ? fill_set_blocks(static_cast<std::int64_t>(nrow) * matpar.cols_per_block, matpar.file_blocks) : 0);
}

void fill_detail::cmset_in_sets(int nrow, complex* cm, int unit, int per_set) {
    const auto& md = model_data;
    const int np = md.np, mp = md.mp;
    const int q = np + 2 * mp;
    const int k_sections = (md.n + 2 * md.m) / q;
    const bool on_file = matpar.ICASE > 2;
    const std::int64_t record = static_cast<std::int64_t>(nrow) * matpar.cols_per_block;
    if (on_file) {
        daclose(unit, true);
        daopen(unit, "TAPE11.QIR", "unknown", "", record);
    }
    // A structure of wires alone on several blocks: every block takes the same sources,
    // so they are taken once, not once per block (a narrow block on file would spend
    // more time there, on one thread, than on its fields).
    std::vector<wire_source> kept;
    if (matpar.file_blocks > 1 && md.m == 0) {
        kept.reserve(static_cast<std::size_t>(md.n));
        for (int j = 1; j <= md.n; ++j) {
            poll_stop_request();
            take_junctions(j, np, mp);
            kept.push_back(take_source(j));
        }
    }
    // Several blocks at a time in the fill's sets when the matrix goes to file in more
    // than one block (each set's blocks written behind the next set's fill), else one
    // block at a time in cm. Every element takes its terms in the same order either way.
    const int nb = matpar.file_blocks, wb = matpar.cols_per_block, wl = matpar.cols_last_block;
    fill_sets sets(record, on_file && nb > 1 ? std::min(per_set, nb) : 0);
    const int per_chunk = std::max(sets.per_set, 1);
    const int chunks = (nb + per_chunk - 1) / per_chunk;
    record_transfers behind;  // after sets: gone, and so done with them, first
    std::array<std::uint64_t, 2> set_written{0, 0};
    for (int c = 0; c < chunks; ++c) {
        const int b0 = c * nb / chunks + 1, b1 = (c + 1) * nb / chunks;
        const int set = sets.per_set > 0 ? c % 2 : 0;
        complex* const area = sets.per_set > 0 ? sets.set(set) : cm;
        behind.wait_through(set_written[static_cast<std::size_t>(set)]);  // its blocks are on file
        const int it = (b1 - b0) * wb + (b1 < nb ? wb : wl);
        clear_columns(area, nrow, it);
        const int i1 = (b0 - 1) * wb + 1;
        const int i2 = i1 + it - 1;
        const int seg_last = std::min(i2, np);
        // Patch equations, counted within the patch unknowns, and their first column.
        const int p_first = std::max(i1 - np, 1), p_last = i2 - np;
        const int p_col = i1 <= np ? np - i1 + 2 : 1;
        complex* patch_columns = area + static_cast<std::int64_t>(p_col - 1) * nrow;
        if (!kept.empty()) {
            const std::size_t per_group = sources_per_group(seg_last - i1 + 1);
            for (std::size_t first = 0; first < kept.size(); first += per_group) {
                poll_stop_request();
                fill_sources(std::span<const wire_source>(kept).subspan(first, std::min(per_group, kept.size() - first)),
                             i1, seg_last, {area, nrow, area, nrow, 1});
            }
        }
        // Wire sources in groups on the segment columns; the patch columns (others)
        // source by source beside them.
        std::vector<wire_source> group;
        for (int j = 1; j <= md.n && kept.empty(); ++j) {
            poll_stop_request();  // one source segment's column takes well under a second
            take_junctions(j, np, mp);
            if (i1 <= seg_last) group.push_back(take_source(j));
            if (p_first <= p_last) cmws(j, p_first, p_last, {patch_columns, nrow, patch_columns, nrow, 1});
            if (group.size() == sources_per_group(seg_last - i1 + 1) || j == md.n) {
                fill_sources(group, i1, seg_last, {area, nrow, area, nrow, 1});
                group.clear();
            }
        }
        if (md.m >= 1) {
            for (int s = 1; s <= k_sections; ++s) {
                const int j1 = (s - 1) * mp + 1, j2 = s * mp;
                const std::int64_t first_row = np + static_cast<std::int64_t>(s - 1) * q;
                if (i1 <= seg_last) cmsw(j1, j2, i1, seg_last, area + first_row, area, 0, nrow, 1);
                if (p_first <= p_last) cmss(j1, j2, p_first, p_last, patch_columns + first_row, nrow, 1);
            }
        }
        if (matpar.ICASE == 2 || matpar.ICASE == 4 || matpar.ICASE == 5)
            symmetry_transform(area, nrow, q, k_sections, it);
        if (!on_file) continue;
        for (int b = b0; b <= b1; ++b) {
            complex* block = area + (b - b0) * record;
            // The columns of a narrower last block's record past its own hold what the
            // block before it left there, as when the blocks take turns in cm.
            if (b == nb && wl < wb && sets.per_set > 0) {
                const int before_first = (c - 1) * nb / chunks + 1;  // of the chunk before, when b is alone
                const complex* before =
                    b > b0 ? block - record : sets.set(1 - set) + static_cast<std::int64_t>(b - 1 - before_first) * record;
                std::copy(before + static_cast<std::int64_t>(wl) * nrow, before + record,
                          block + static_cast<std::int64_t>(wl) * nrow);
            }
            set_written[static_cast<std::size_t>(set)] = behind.write(block, unit, record, b, "Write from CMSET");
        }
    }
    behind.wait_all();
}

}  // namespace qir42
