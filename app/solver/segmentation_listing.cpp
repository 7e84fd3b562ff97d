// The geometry tables of the listing: SEGMENTATION DATA (which also turns end 1 into
// the segment centre and computes lengths and directions) and SURFACE PATCH DATA.
#include <algorithm>
#include <cmath>

#include "solver/geometry_cards.hpp"

namespace qir2c::QIR2C_BUILD {

// Works in place: both ends are read first, then end 1 is overwritten by the midpoint, so this
// must run only once per geometry. For ends at x = 0 and x = 2 the first pass gives centre 1 and
// length 2; a second would start from x = 1 and get length 1.
void list_segments(RunState& state) {
    GeometryStore& g = state.geometry;
    const auto count = static_cast<std::size_t>(g.n);
    g.si.assign(count, 0);
    g.cab.assign(count, 0);
    g.sab.assign(count, 0);
    g.salp.assign(count, 0);
    state.print(
        "\n\n\n                               ---------- SEGMENTATION DATA ----------\n"
        "                                        COORDINATES IN METERS\n"
        "                            I+ AND I- INDICATE THE SEGMENTS BEFORE AND AFTER I\n");
    state.print(
        "\n   SEG    COORDINATES OF SEGM CENTER     SEGM    ORIENTATION ANGLES    WIRE    CONNECTION DATA   "
        "TAG"
        "\n   No:       X         Y         Z      LENGTH     ALPHA      BETA    RADIUS    I-     I    I+   "
        "NO:");
    // Null when the first plot flag is not 1 or no plot file is held; the printed table is the
    // same either way.
    std::FILE* plot = state.settings.plot_flags[0] == 1 ? state.plot_file.get() : nullptr;
    for (int i = 0; i < g.n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Vec3 a = end1(g, i), b = end2(g, i);
        const Vec3 centre = (a + b) / 2;
        set_end1(g, i, centre);
        const Vec3 d = b - a;
        const real q = dot(d, d);
        // The double square root refined by one Newton step to the working precision.
        const real root = dsqrt(q);
        // A relative error e in root shrinks to about e * e / 2: for q = 2 and root = 1.5 this
        // gives 1.41667, against the exact 1.41421.
        const real length = (q / root + root) * real(0.5);
        g.si[k] = length;
        g.cab[k] = d.x / length;
        g.sab[k] = d.y / length;
        // Rounding can push this quotient just past 1 for a vertical segment, where the arcsine
        // has no real value.
        g.salp[k] = std::clamp(d.z / length, real(-1), real(1));
        // Alpha is the elevation above the x-y plane and beta the azimuth from the x axis: d = (1,
        // 1, 0) gives 0 and 45 degrees.
        const real alpha = dasin(g.salp[k]) * kRadToDeg;
        const real beta = datan2(d.y, d.x) * kRadToDeg;
        state.print("\n %5d %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %5d %5d %5d %5d", i + 1, pd(centre.x),
                    pd(centre.y), pd(centre.z), pd(length), pd(alpha), pd(beta), pd(g.bi[k]), g.icon1[k],
                    i + 1, g.icon2[k], g.itag[k]);
        if (plot != nullptr) {
            std::fprintf(plot, "%12.4E %12.4E %12.4E %12.4E %12.4E %12.4E %12.4E %5d %5d %5d\n", pd(centre.x),
                         pd(centre.y), pd(centre.z), pd(length), pd(alpha), pd(beta), pd(g.bi[k]), g.icon1[k],
                         i + 1, g.icon2[k]);
        }
        // Written so that a zero length (no number here) and non-finite data are refused too.
        if (!(length > real(1e-20)) || !std::isfinite(length) || !(g.bi[k] > 0)) {
            // The row is printed before the test, so the refused segment is the last one listed
            // above this message.
            state.print("\n SEGMENT DATA ERROR");
            state.stop(-1);
        }
    }
}

void list_patches(RunState& state) {
    const GeometryStore& g = state.geometry;
    state.print(
        "\n\n\n                                    --------- SURFACE PATCH DATA ---------\n"
        "                                             COORDINATES IN METERS\n\n"
        " PATCH      COORD. OF PATCH CENTER           UNIT NORMAL VECTOR       PATCH           COMPONENTS OF "
        "UNIT "
        "TANGENT VECTORS\n"
        "  NO:       X          Y          Z          X        Y        Z       AREA         X1       Y1     "
        "  Z1  "
        "      X2       Y2      Z2");
    for (int p = 0; p < g.m; ++p) {
        const auto k = static_cast<std::size_t>(p);
        const Vec3 t1{g.t1x[k], g.t1y[k], g.t1z[k]};
        const Vec3 t2{g.t2x[k], g.t2y[k], g.t2z[k]};
        // Right-handed normal, computed for the listing and not stored: t1 = (1, 0, 0) and t2 =
        // (0, 1, 0) give (0, 0, 1) with patch_sign 1 and (0, 0, -1) with patch_sign -1.
        const Vec3 normal = cross(t1, t2) * g.patch_sign[k];
        state.print(
            "\n %4d %10.5f %10.5f %10.5f  %8.4f %8.4f %8.4f %10.5f  %8.4f %8.4f %8.4f  %8.4f %8.4f %8.4f",
            p + 1, pd(g.patch_x[k]), pd(g.patch_y[k]), pd(g.patch_z[k]), pd(normal.x), pd(normal.y),
            pd(normal.z), pd(g.patch_area[k]), pd(t1.x), pd(t1.y), pd(t1.z), pd(t2.x), pd(t2.y), pd(t2.z));
    }
}

}  // namespace qir2c::QIR2C_BUILD
