// Reflections in coordinate planes (GX) and rotated copies about the Z axis (GR). Both
// make the structure so far the symmetric cell and append its images.
#include <cmath>
#include <cstdlib>

#include "solver/geometry_cards.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

enum Axis { kX, kY, kZ };

// Returns a reference into the chosen array, so the same call reads a coordinate or assigns it. It
// must be called again after the arrays grow, because growth may move their storage.
real& coordinate(std::vector<real>& xs, std::vector<real>& ys, std::vector<real>& zs, Axis axis,
                 std::size_t i) {
    return axis == kX ? xs[i] : axis == kY ? ys[i] : zs[i];
}

// Appends the mirror image of every segment and patch in the plane normal to `axis`.
void reflect(RunState& state, Axis axis, std::int64_t tag_increment) {
    GeometryStore& g = state.geometry;
    if (g.n > 0) {
        // The old count is kept because grow_segments raises g.n. All segments are checked before
        // any is appended.
        const int count = g.n;
        for (int i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const real a = coordinate(g.x, g.y, g.z, axis, k);
            const real b = coordinate(g.x2, g.y2, g.z2, axis, k);
            const long double sum =
                std::fabs(static_cast<long double>(a)) + std::fabs(static_cast<long double>(b));
            // The first test catches a segment with both ends in the plane, whose image would
            // coincide with it; the second catches one that crosses the plane. Ends at 0.5 and
            // -0.5 give -0.25 and are refused, while 0 and 0.5 pass, so a wire may touch the plane
            // with one end and join its image there.
            if (sum <= 1e-5L || a * b < real(-1e-6)) {
                state.print("\n  GEOMETRY DATA ERROR--SEGMENT %d LIES IN PLANE OF SYMMETRY", i + 1);
                state.stop(-1);
            }
        }
        grow_segments(state, 2 * static_cast<std::int64_t>(count));
        for (int i = 0; i < count; ++i) {
            const auto from = static_cast<std::size_t>(i);
            const auto to = static_cast<std::size_t>(i + count);
            g.x[to] = g.x[from], g.y[to] = g.y[from], g.z[to] = g.z[from];
            g.x2[to] = g.x2[from], g.y2[to] = g.y2[from], g.z2[to] = g.z2[from];
            coordinate(g.x, g.y, g.z, axis, to) = -coordinate(g.x, g.y, g.z, axis, from);
            coordinate(g.x2, g.y2, g.z2, axis, to) = -coordinate(g.x2, g.y2, g.z2, axis, from);
            g.bi[to] = g.bi[from];
            g.itag[to] = copied_tag(state, g.itag[from], tag_increment);
        }
    }
    if (g.m > 0) {
        const int count = g.m;
        for (int p = 0; p < count; ++p) {
            const real centre =
                coordinate(g.patch_x, g.patch_y, g.patch_z, axis, static_cast<std::size_t>(p));
            // A patch is judged by its centre alone; one centred in the plane would land on its
            // own image.
            if (std::fabs(centre) <= real(1e-10)) {
                state.print("\n  GEOMETRY DATA ERROR--PATCH %d LIES IN PLANE OF SYMMETRY", p + 1);
                state.stop(-1);
            }
        }
        grow_patches(state, 2 * static_cast<std::int64_t>(count));
        for (int p = 0; p < count; ++p) {
            const auto from = static_cast<std::size_t>(p);
            const auto to = static_cast<std::size_t>(p + count);
            copy_patch(g, p, p + count);
            coordinate(g.patch_x, g.patch_y, g.patch_z, axis, to) =
                -coordinate(g.patch_x, g.patch_y, g.patch_z, axis, from);
            coordinate(g.t1x, g.t1y, g.t1z, axis, to) = -coordinate(g.t1x, g.t1y, g.t1z, axis, from);
            coordinate(g.t2x, g.t2y, g.t2z, axis, to) = -coordinate(g.t2x, g.t2y, g.t2z, axis, from);
            // Mirroring both tangents does not mirror their cross product: it comes out reversed.
            // For a Z reflection, tangents along X and Y stay as they are and their product still
            // points to +Z, although the image should face -Z. The flipped sign carries that
            // difference.
            g.patch_sign[to] = -g.patch_sign[from];
        }
    }
}

// Appends count - 1 copies of the structure, copy k rotated k steps about Z.
void rotate_copies(RunState& state, int count, int tag_increment) {
    GeometryStore& g = state.geometry;
    // count includes the original, so 3 gives steps of 120 degrees and two added copies. One sine
    // and cosine pair serves every copy.
    const real step = kTwoPi / real(count);
    const real c = dcos(step), s = dsin(step);
    if (g.n > 0) {
        const int old_n = g.n;
        grow_segments(state, static_cast<std::int64_t>(count) * old_n);
        for (int j = old_n; j < g.n; ++j) {
            const auto to = static_cast<std::size_t>(j);
            // The source is the element one cell back, not the original, so each copy turns the
            // previous one by one more step. With 10 segments and count 3, index 20 is built from
            // 10, which was built from 0, giving 240 degrees. The loop must therefore run upwards;
            // tags build up from copy to copy in the same way.
            const auto from = static_cast<std::size_t>(j - old_n);
            g.x[to] = g.x[from] * c - g.y[from] * s;
            g.y[to] = g.x[from] * s + g.y[from] * c;
            g.z[to] = g.z[from];
            g.x2[to] = g.x2[from] * c - g.y2[from] * s;
            g.y2[to] = g.x2[from] * s + g.y2[from] * c;
            g.z2[to] = g.z2[from];
            g.bi[to] = g.bi[from];
            g.itag[to] = copied_tag(state, g.itag[from], tag_increment);
        }
    }
    if (g.m > 0) {
        const int old_m = g.m;
        grow_patches(state, static_cast<std::int64_t>(count) * old_m);
        for (int j = old_m; j < g.m; ++j) {
            const auto to = static_cast<std::size_t>(j);
            const auto from = static_cast<std::size_t>(j - old_m);
            // copy_patch comes first, then the X and Y parts are overwritten with rotated values.
            // The Z parts and the patch sign need no change, since a turn about Z keeps heights
            // and handedness.
            copy_patch(g, j - old_m, j);
            g.patch_x[to] = g.patch_x[from] * c - g.patch_y[from] * s;
            g.patch_y[to] = g.patch_x[from] * s + g.patch_y[from] * c;
            g.t1x[to] = g.t1x[from] * c - g.t1y[from] * s;
            g.t1y[to] = g.t1x[from] * s + g.t1y[from] * c;
            g.t2x[to] = g.t2x[from] * c - g.t2y[from] * s;
            g.t2y[to] = g.t2x[from] * s + g.t2y[from] * c;
        }
    }
}

// The generator behind GX (ix, iy, iz >= 0, count = reflection code) and GR (ix < 0).
void reflect_or_rotate(RunState& state, int ix, int iy, int iz, int tag_increment, int count) {
    GeometryStore& g = state.geometry;
    // The cell sizes must be recorded before anything is appended: they describe the part that the
    // images repeat. With ipsym 0 the whole structure is its own cell.
    g.np = g.n;
    g.mp = g.m;
    g.ipsym = 0;
    if (ix < 0) {
        g.ipsym = -1;
        rotate_copies(state, count, tag_increment);
        return;
    }
    // A zero reflection code adds nothing but still resets the cell and clears earlier symmetry.
    if (count == 0) return;
    g.ipsym = 1;
    // Each reflection doubles the increment of the next: kept in 64 bits (at most 4 x int).
    std::int64_t increment = tag_increment;
    // The order Z, Y, X matters for numbering, as each reflection copies everything made so far.
    // With an increment of 100 and all three axes, the passes receive 100, 200 and 400, so the
    // eight parts can have offsets from 0 to 700. ipsym 2 marks that a Z reflection took part.
    if (iz != 0) {
        g.ipsym = 2;
        reflect(state, kZ, increment);
        increment *= 2;
    }
    if (iy != 0) {
        reflect(state, kY, increment);
        increment *= 2;
    }
    if (ix != 0) reflect(state, kX, increment);
}

}  // namespace

// The decimal digits of i2 select the axes: hundreds for X, tens for Y, units for Z, so 101
// reflects in X and Z. Any nonzero digit counts as set. The code is widened first so that its
// absolute value exists even for the lowest int.
void card_gx(RunState& state, const GeometryCard& c) {
    const std::int64_t code = c.i2;
    const int ix = std::llabs(code) >= 100 ? 1 : 0;
    const int iy = (code / 10) % 10 != 0 ? 1 : 0;
    const int iz = code % 10 != 0 ? 1 : 0;
    // Each axis has a pair of characters, an asterisk when unused and its letter when used; code
    // 101 prints X * Z.
    static const char kMarks[] = "*X*Y*Z";
    state.print("\n  STRUCTURE REFLECTED ALONG THE AXES %c %c %c - TAGS INCREMENTED BY %d\n", kMarks[ix],
                kMarks[2 + iy], kMarks[4 + iz], c.i1);
    reflect_or_rotate(state, ix, iy, iz, c.i1, c.i2);
}

void card_gr(RunState& state, const GeometryCard& c) {
    state.print("\n  STRUCTURE ROTATED ABOUT Z-AXIS %d TIMES - LABELS INCREMENTED BY %d\n", c.i2, c.i1);
    // The count must be checked before the rotation, which divides a full turn by it. The card is
    // already in the listing by then.
    require_count(state, c.i2, 1);
    reflect_or_rotate(state, -1, 0, 0, c.i1, c.i2);
}

}  // namespace qir2c::QIR2C_BUILD
