// Matrix set-up, fill, symmetry reduction and factorisation of one frequency.
#include "solver/matrix_fill.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <vector>

#include "platform/dispatch.hpp"
#include "solver/basis_functions.hpp"
#include "solver/fill_stripe.hpp"
#include "solver/geometry_sources.hpp"
#include "solver/lu_factor.hpp"
#include "solver/math.hpp"
#include "solver/segment_patch_fields.hpp"
#include "solver/shared/cpu_clock.hpp"
#include "solver/shared/solver_exit.hpp"
#include "solver/wire_geometry.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

struct MatrixRef {
    complex* a;
    std::size_t ld;
    complex& operator()(int row, int col) const { return a[static_cast<std::size_t>(row) + ld * col]; }
};

// Rewrites the basis entries of TRIO from segment numbers into unknown numbers (plus 1).
void entries_to_unknowns(BasisSet& set, int np, int mp) {
    for (int k = 0; k < set.count; ++k) {
        const int s = set.segment[k];
        set.segment[k] = s + 2 * mp * ((s - 1) / np);
    }
}

// Stripes per pool thread of the wire-to-wire loop: many more stripes than threads, so the
// threads that finish early take the remaining stripes and none waits long at the end.
constexpr int kStripesPerThread = 16;

int wire_fill_stripes(int observations) {
    const auto threads = static_cast<long>(platform::thread_count());
    const long wanted = std::max(16L, threads * kStripesPerThread);
    return static_cast<int>(std::max(1L, std::min(wanted, static_cast<long>(observations))));
}

// The source records and TRIO entries (as matrix rows) of every segment, in source order.
std::vector<StripeSource> wire_source_records(RunState& state) {
    const GeometryStore& g = state.geometry;
    const SolutionState& sol = state.solution;
    const FieldEnvironment& env = sol.environment;
    BasisSet& set = state.basis;
    const bool loaded = state.settings.load_count() != 0;
    std::vector<StripeSource> sources(static_cast<std::size_t>(std::max(0, g.n)));
    for (int j = 1; j <= g.n; ++j) {
        TRIO(state, j);
        entries_to_unknowns(set, g.np, g.mp);
        StripeSource& b = sources[static_cast<std::size_t>(j - 1)];
        b.index = j - 1;
        b.source = segment_source_of(g, static_cast<std::size_t>(j - 1));
        if (env.extended_kernel == 1) {
            b.source.end1_kind = extended_end_kind(g, j, 1);
            b.source.end2_kind = extended_end_kind(g, j, 2);
        }
        b.rows.assign(set.segment.begin(), set.segment.begin() + set.count);
        for (int& r : b.rows) r -= 1;
        b.const_coef.assign(set.const_coef.begin(), set.const_coef.begin() + set.count);
        b.sin_coef.assign(set.sin_coef.begin(), set.sin_coef.begin() + set.count);
        b.cos_coef.assign(set.cos_coef.begin(), set.cos_coef.begin() + set.count);
        b.loaded = loaded && j <= g.np;
        b.load = b.loaded ? sol.segment_load_impedance[j - 1] : complex(0, 0);
    }
    return sources;
}

// The magnetic field of every source segment at the centre of patch p (0-based), projected
// on the patch tangents, into the patch's two columns. Sources in order, so each element
// receives its additions as a serial fill makes them.
void wire_to_patch(const GeometryStore& g, const FieldEnvironment& env, std::span<const StripeSource> sources,
                   int p, MatrixRef M, std::FILE* listing) {
    const int np = g.np;
    const int r = 2 * p + 1;
    for (const StripeSource& b : sources) {
        const SegmentField h =
            segment_h_field_at(b.source, env, g.patch_x[p], g.patch_y[p], g.patch_z[p], 0, listing);
        for (int half = 0; half < 2; ++half) {
            // Odd equations project on tangent 2, even ones on tangent 1.
            const real tx = half == 0 ? g.t2x[p] : g.t1x[p];
            const real ty = half == 0 ? g.t2y[p] : g.t1y[p];
            const real tz = half == 0 ? g.t2z[p] : g.t1z[p];
            const real sign = g.patch_sign[p];
            const complex ek = -(tx * h.ex_const + ty * h.ey_const + tz * h.ez_const) * sign;
            const complex es = -(tx * h.ex_sin + ty * h.ey_sin + tz * h.ez_sin) * sign;
            const complex ec = -(tx * h.ex_cos + ty * h.ey_cos + tz * h.ez_cos) * sign;
            for (std::size_t k = 0; k < b.rows.size(); ++k) {
                M(b.rows[k], np + r - 1 + half) +=
                    b.const_coef[k] * ek + b.sin_coef[k] * es + b.cos_coef[k] * ec;
            }
        }
    }
}

// Wire sources: one parallel loop over observation stripes for all sources at once (no
// barrier between groups of sources), then one over the patches.
void wire_sources(RunState& state, MatrixRef M) {
    const GeometryStore& g = state.geometry;
    const FieldEnvironment& env = state.solution.environment;
    const WireGeometry view = view_of(g);
    std::FILE* listing = state.listing.get();
    state.poll_termination();
    const std::vector<StripeSource> sources = wire_source_records(state);
    if (g.np >= 1) {
        StripeContext ctx;
        ctx.first = 1;
        ctx.last = g.np;
        ctx.stripes = wire_fill_stripes(g.np);
        ctx.sources = sources;
        ctx.geometry = &view;
        ctx.environment = &env;
        ctx.matrix = M.a;
        ctx.ld = M.ld;
        ctx.listing = listing;
        ctx.stop_requested = [&state] { return state.termination_requested(); };
        platform::parallel_for(static_cast<std::size_t>(ctx.stripes),
                               [&](std::size_t s) { fill_stripe(ctx, static_cast<int>(s)); });
        state.poll_termination();
    }
    if (g.mp < 1) return;
    platform::parallel_for(static_cast<std::size_t>(g.mp), [&](std::size_t p) {
        if (!state.termination_requested()) wire_to_patch(g, env, sources, static_cast<int>(p), M, listing);
    });
    state.poll_termination();
}

// Field of a patch with a wire attached at its centre: the four quarter patches integrated
// together over the undivided patch. e[0..3]: tangent-1 current of the quarters, e[4..7]:
// tangent-2 current, e[8]: the wire's own current spreading radially into the patch.
// The spreading current grows as 1/rho towards the wire and the point where its field is
// wanted lies only half a segment above the patch, so the midpoint grid must be fine
// against that height: ten cells across the patch at the least, and cells no wider than an
// eighth of the height; a coarser grid misjudges the charge at the wire's foot and with it
// the input reactance by hundreds of ohms once the segments are short against the patch.
int attached_grid_cells(real side, real height) {
    constexpr int kMinCells = 10, kMaxCells = 400;
    if (!(height > 0)) return kMaxCells;
    const real wanted = 8 * side / height;
    if (!(wanted < kMaxCells)) return kMaxCells;
    int cells = static_cast<int>(std::ceil(static_cast<double>(wanted)));
    cells += cells % 2;  // an even count keeps the wire's foot off the sample points
    return cells < kMinCells ? kMinCells : cells;
}

void attached_patch_fields(const GeometryStore& g, int jp, int seg, const SourcePatch& patch,
                           const FieldEnvironment& env, complex e[9]) {
    const real area = g.patch_area[jp];
    const real d = dsqrt(area) * real(0.5);
    // Centre of the undivided patch: the first quarter's centre lies at (d, d) from it.
    const real ox = g.patch_x[jp] - d * (g.t1x[jp] + g.t2x[jp]);
    const real oy = g.patch_y[jp] - d * (g.t1y[jp] + g.t2y[jp]);
    const real oz = g.patch_z[jp] - d * (g.t1z[jp] + g.t2z[jp]);
    const real hx = g.x[seg] - ox, hy = g.y[seg] - oy, hz = g.z[seg] - oz;
    const int cells = attached_grid_cells(4 * d, dsqrt(hx * hx + hy * hy + hz * hz));
    const real ds = 4 * d / cells;
    const real gcon = 1 / area;
    const real fcon = 1 / (real(12.56637061435916) * d);
    SourceSegment src;
    src.length = ds * ds;
    const real cx = g.cab[seg], cy = g.sab[seg], cz = g.salp[seg];
    for (int q = 0; q < 9; ++q) e[q] = 0;
    SegmentField f{};
    for (int a = 0; a < cells; ++a) {
        const real s1 = 2 * d + ds / 2 - (a + 1) * ds;
        for (int b = 0; b < cells; ++b) {
            const real s2 = 2 * d + ds / 2 - (b + 1) * ds;
            src.x = ox + s1 * g.t1x[jp] + s2 * g.t2x[jp];
            src.y = oy + s1 * g.t1y[jp] + s2 * g.t2y[jp];
            src.z = oz + s1 * g.t1z[jp] + s2 * g.t2z[jp];
            patch_e_field_at(src, patch, env, g.x[seg], g.y[seg], g.z[seg], f);
            const complex ek = f.ex_const * cx + f.ey_const * cy + f.ez_const * cz;
            const complex es = f.ex_sin * cx + f.ey_sin * cy + f.ez_sin * cz;
            const real g1 = (d + s1) * (d + s2) * gcon, g2 = (d - s1) * (d + s2) * gcon;
            const real g3 = (d - s1) * (d - s2) * gcon, g4 = (d + s1) * (d - s2) * gcon;
            const real F = (s1 * s1 + s2 * s2) * kTwoPi;
            const real f1 = s1 / F - (g1 - g2 - g3 + g4) * fcon;
            const real f2 = s2 / F - (g1 + g2 - g3 - g4) * fcon;
            const real gs[4] = {g1, g2, g3, g4};
            for (int q = 0; q < 4; ++q) {
                e[q] += ek * gs[q];
                e[4 + q] += es * gs[q];
            }
            e[8] += ek * f1 + es * f2;
        }
    }
}

// Where segment i (1-based) meets a patch: the patch number (0 for none) and the sign of
// the spreading current, as the patch-source loop reads them.
struct PatchJunction {
    int patch = 0;
    real sign = 1;
};

PatchJunction patch_junction(const GeometryStore& g, int i) {
    if (g.icon2[i - 1] >= kPatchCodeBase) return {g.icon2[i - 1] - kPatchCodeBase, 1};
    if (g.icon1[i - 1] >= kPatchCodeBase) return {g.icon1[i - 1] - kPatchCodeBase, -1};
    return {};
}

// The last basis coefficients of a segment attached to a patch (its current at the patch).
struct AttachedBasis {
    real const_coef = 0, sin_coef = 0, cos_coef = 0;
};

void patch_sources(RunState& state, MatrixRef M) {
    const GeometryStore& g = state.geometry;
    const FieldEnvironment& env = state.solution.environment;
    const int np = g.np, mp = g.mp, npeq = g.npeq;
    const int nop = state.solution.nop;
    // TRIO of the attached segments, taken once on this thread (it writes the run's basis).
    std::vector<AttachedBasis> attached(static_cast<std::size_t>(std::max(0, np)));
    for (int i = 1; i <= np; ++i) {
        if (patch_junction(g, i).patch == 0) continue;
        TRIO(state, i);
        const BasisSet& set = state.basis;
        const int last = set.count - 1;
        attached[static_cast<std::size_t>(i - 1)] = {set.const_coef[last], set.sin_coef[last],
                                                     set.cos_coef[last]};
    }
    for (int q = 0; q < nop; ++q) {
        state.poll_termination();
        // The quarter counter and the sign run on from one segment to the next; the segments
        // are independent (and filled in parallel) when the counter is back at 0 at every one.
        std::vector<int> icgo_at(static_cast<std::size_t>(std::max(0, np)), 0);
        bool independent = true;
        {
            int icgo = 0;
            for (int i = 1; i <= np; ++i) {
                icgo_at[static_cast<std::size_t>(i - 1)] = icgo;
                independent = independent && icgo == 0;
                const int ipch = patch_junction(g, i).patch;
                for (int jp = q * mp + 1; jp <= q * mp + mp; ++jp)
                    for (int pass = 1; pass <= env.ground_kind; ++pass)
                        if (pass != 2 && (ipch == jp || icgo != 0)) icgo = (icgo + 1) % 4;
            }
        }
        // One segment's column; icgo, fsign and e carry over to the next segment.
        auto segment = [&](int i, int& icgo, real& fsign, complex* e) {
            const PatchJunction junction = patch_junction(g, i);
            const int ipch = junction.patch;
            if (ipch != 0) fsign = junction.sign;
            const real cx = g.cab[i - 1], cy = g.sab[i - 1], cz = g.salp[i - 1];
            for (int jp = q * mp + 1; jp <= q * mp + mp; ++jp) {
                const int u1 = q * npeq + np + 2 * (jp - q * mp - 1);
                const int u2 = u1 + 1;
                SourceSegment src;
                SourcePatch patch = patch_source_of(g, static_cast<std::size_t>(jp - 1), src);
                for (int pass = 1; pass <= env.ground_kind; ++pass) {
                    patch.image_pass = pass;
                    if (pass != 2 && (ipch == jp || icgo != 0)) {
                        if (icgo == 0) {
                            attached_patch_fields(g, jp - 1, i - 1, patch, env, e);
                            const AttachedBasis& basis = attached[static_cast<std::size_t>(i - 1)];
                            const real arg = kPi * g.si[i - 1] * fsign;
                            const complex exc = e[8] * fsign;
                            M(i - 1, i - 1) += exc * (basis.const_coef + basis.sin_coef * dsin(arg) +
                                                      basis.cos_coef * dcos(arg));
                        }
                        M(u1, i - 1) = e[icgo];
                        M(u2, i - 1) = e[icgo + 4];
                        icgo = (icgo + 1) % 4;
                    } else {
                        SegmentField f{};
                        patch_e_field_at(src, patch, env, g.x[i - 1], g.y[i - 1], g.z[i - 1], f);
                        M(u1, i - 1) += f.ex_const * cx + f.ey_const * cy + f.ez_const * cz;
                        M(u2, i - 1) += f.ex_sin * cx + f.ey_sin * cy + f.ez_sin * cz;
                    }
                }
            }
        };
        if (independent) {
            platform::parallel_for(static_cast<std::size_t>(std::max(0, np)), [&](std::size_t item) {
                if (state.termination_requested()) return;
                int icgo = 0;
                real fsign = 1;
                complex e[9];
                segment(static_cast<int>(item) + 1, icgo, fsign, e);
            });
        } else {
            int icgo = 0;
            real fsign = 1;
            complex e[9];
            for (int i = 1; i <= np; ++i) segment(i, icgo, fsign, e);
        }
        // Patch sources at the patches: each patch's two columns on their own.
        platform::parallel_for(static_cast<std::size_t>(mp), [&](std::size_t item) {
            const int p = static_cast<int>(item) + 1;
            const real sign = g.patch_sign[p - 1];
            const real t1[3] = {g.t1x[p - 1] * sign, g.t1y[p - 1] * sign, g.t1z[p - 1] * sign};
            const real t2[3] = {g.t2x[p - 1] * sign, g.t2y[p - 1] * sign, g.t2z[p - 1] * sign};
            const int col1 = np + 2 * (p - 1), col2 = col1 + 1;
            for (int jp = q * mp + 1; jp <= q * mp + mp; ++jp) {
                const int u1 = q * npeq + np + 2 * (jp - q * mp - 1);
                const int u2 = u1 + 1;
                SourceSegment src;
                SourcePatch patch = patch_source_of(g, static_cast<std::size_t>(jp - 1), src);
                SegmentField h{};
                patch_h_field_at(src, patch, env, g.patch_x[p - 1], g.patch_y[p - 1], g.patch_z[p - 1], h);
                complex g11 = -(t2[0] * h.ex_const + t2[1] * h.ey_const + t2[2] * h.ez_const);
                const complex g12 = -(t2[0] * h.ex_sin + t2[1] * h.ey_sin + t2[2] * h.ez_sin);
                const complex g21 = -(t1[0] * h.ex_const + t1[1] * h.ey_const + t1[2] * h.ez_const);
                complex g22 = -(t1[0] * h.ex_sin + t1[1] * h.ey_sin + t1[2] * h.ez_sin);
                if (p == jp) {
                    g11 -= real(0.5);
                    g22 += real(0.5);
                }
                M(u1, col1) = g11;
                M(u2, col1) = g12;
                M(u1, col2) = g21;
                M(u2, col2) = g22;
            }
        });
    }
}

}  // namespace

int extended_end_kind(const GeometryStore& g, int j, int end) {
    const int code = end == 1 ? g.icon1[j - 1] : g.icon2[j - 1];
    if (code > kPatchCodeBase) return 2;
    if (code == 0) return 1;
    if (code == j) {
        const real c = g.cab[j - 1], s = g.sab[j - 1];
        return c * c + s * s > 1e-8 ? 2 : 0;
    }
    const int k = code < 0 ? -code : code;
    if (k > g.n) return 2;
    // A smooth continuation: the neighbour names j back, runs parallel and has the same radius.
    const int back = end == 1 ? (code < 0 ? -g.icon1[k - 1] : g.icon2[k - 1])
                              : (code < 0 ? -g.icon2[k - 1] : g.icon1[k - 1]);
    const real dot =
        g.cab[j - 1] * g.cab[k - 1] + g.sab[j - 1] * g.sab[k - 1] + g.salp[j - 1] * g.salp[k - 1];
    const real ratio = g.bi[k - 1] / g.bi[j - 1] - 1;
    const bool parallel = (dot < 0 ? -dot : dot) >= 0.999999;
    const bool same_radius = (ratio < 0 ? -ratio : ratio) <= 1e-6;
    return back == j && parallel && same_radius ? 0 : 2;
}

void matrix_setup(RunState& state) {
    const GeometryStore& g = state.geometry;
    SolutionState& sol = state.solution;
    const std::int64_t entries = static_cast<std::int64_t>(g.npeq) * g.neq;
    state.check_matrix_entries(entries);
    if (sol.matrix_entries != entries || !sol.matrix_storage) {
        sol.matrix_storage.reset();
        // Left uninitialised: every fill clears it before use.
        sol.matrix_storage.reset(new (std::nothrow) real[static_cast<std::size_t>(2 * entries)]);
        // Reported as an allocation failure by the entry; a frequency job that runs short
        // is run again alone instead.
        if (!sol.matrix_storage && entries > 0) throw std::bad_alloc();
        sol.matrix_entries = entries;
    }
    sol.nop = g.npeq > 0 ? g.neq / g.npeq : 1;
    const int nop = sol.nop;
    sol.symmetry_transform.assign(static_cast<std::size_t>(nop) * nop, complex(0, 0));
    sol.pivot_rows.assign(static_cast<std::size_t>(g.neq), 0);
    // The layout follows from the counts of the structure, so it is the same at every
    // stage-1 execution of one structure.
    sol.block_rows = g.npeq;
    sol.matrix_size = entries;
    sol.matrix_layout = g.npeq == g.neq ? 1 : 2;
    if (sol.matrix_layout == 1) return;
    if (static_cast<std::int64_t>(nop) * g.npeq != g.neq) {
        state.print("\n  SYMMETRY ERROR - NROW: %d NCOL: %d", g.npeq, g.neq);
        solver_stop(state, -1);
    }
    auto T = [&](int i, int j) -> complex& {
        return sol.symmetry_transform[i + static_cast<std::size_t>(j) * nop];
    };
    if (g.ipsym >= 1) {
        T(0, 0) = 1;
        for (int kk = 1; kk < nop; kk *= 2) {
            for (int i = 0; i < kk; ++i) {
                for (int j = 0; j < kk; ++j) {
                    const complex d = T(i, j);
                    T(i, j + kk) = d;
                    T(i + kk, j + kk) = -d;
                    T(i + kk, j) = d;
                }
            }
        }
    } else if (nop >= 2) {
        const real phaz = kTwoPi / nop;
        for (int i = 1; i < nop; ++i) {
            for (int j = i; j < nop; ++j) {
                const real arg = phaz * i * j;
                T(i, j) = T(j, i) = complex(dcos(arg), dsin(arg));
            }
        }
    }
}

void fill_matrix(RunState& state) {
    const GeometryStore& g = state.geometry;
    SolutionState& sol = state.solution;
    complex* a = sol.interaction_matrix();
    // Cleared column by column in parallel: at large orders the clearing alone takes as long
    // as a fraction of the fill, and it places the pages near the threads that fill them.
    const std::size_t rows = static_cast<std::size_t>(g.neq);
    constexpr std::size_t kClearColumns = 64;
    const std::size_t columns = static_cast<std::size_t>(g.npeq);
    platform::parallel_for((columns + kClearColumns - 1) / kClearColumns, [&](std::size_t item) {
        const std::size_t c0 = item * kClearColumns, c1 = std::min(columns, c0 + kClearColumns);
        std::fill(a + c0 * rows, a + c1 * rows, complex(0, 0));
    });
    const MatrixRef M{a, static_cast<std::size_t>(g.neq)};
    wire_sources(state, M);
    if (g.m >= 1) patch_sources(state, M);
}

void reduce_to_modes(RunState& state) {
    const GeometryStore& g = state.geometry;
    SolutionState& sol = state.solution;
    if (sol.matrix_layout == 1) return;
    const int nop = sol.nop, npeq = g.npeq;
    const MatrixRef M{sol.interaction_matrix(), static_cast<std::size_t>(g.neq)};
    const complex* T = sol.symmetry_transform.data();
    std::vector<complex> s(static_cast<std::size_t>(nop));
    for (int i = 0; i < npeq; ++i) {
        for (int j = 0; j < npeq; ++j) {
            for (int k = 0; k < nop; ++k) s[k] = M(j + k * npeq, i);
            complex sum = 0;
            for (int k = 0; k < nop; ++k) sum += s[k];
            M(j, i) = sum;
            for (int k = 1; k < nop; ++k) {
                complex v = s[0];
                for (int kk = 1; kk < nop; ++kk) v += s[kk] * T[k + kk * nop];
                M(j + k * npeq, i) = v;
            }
        }
    }
}

void factor_mode_blocks(RunState& state) {
    const GeometryStore& g = state.geometry;
    SolutionState& sol = state.solution;
    bool ok = true;
    for (int b = 0; b < sol.nop && ok; ++b) {
        ok = lu_factor(g.npeq, sol.interaction_matrix() + static_cast<std::size_t>(b) * g.npeq,
                       sol.pivot_rows.data() + static_cast<std::size_t>(b) * g.npeq, g.neq,
                       state.listing.get());
    }
    // An exactly singular block has no solution: the run stops after its "PIVOT" line
    // rather than going on with non-finite currents.
    if (!ok) solver_stop(state, -1);
}

void fill_and_factor(RunState& state) {
    const double t0 = cpu_msec();
    fill_matrix(state);
    reduce_to_modes(state);
    const double t1 = cpu_msec();
    factor_mode_blocks(state);
    const double t2 = cpu_msec();
    state.print(
        "\n\n\n                             ---------- MATRIX TIMING ----------\n"
        "                               FILL= %d msec  FACTOR: %d msec",
        static_cast<int>(t1 - t0), static_cast<int>(t2 - t1));
    state.settings.restart_stage = 3;
    state.settings.network_solution_valid = false;
}

}  // namespace qir2c::QIR2C_BUILD
