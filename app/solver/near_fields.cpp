/*
 * Tabulates the electric or magnetic field of the solved currents over a rectangular or spherical
 * grid. For each grid point the position in metres is converted to wavelengths, the contributions
 * of all segments and patches are summed, and the result goes to the listing and, if requested, to
 * the plot file. The currents and the field environment in the run state must be ready beforehand,
 * and the geometry must still be scaled to wavelengths, since points are compared with it
 * directly.
 */
#include "solver/near_fields.hpp"

#include "solver/excitation.hpp"
#include "solver/geometry_sources.hpp"
#include "solver/math.hpp"
#include "solver/segment_field_at.hpp"
#include "solver/segment_patch_fields.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Radius of the wire the point lies in (0 when it lies in none).
real radius_at(const GeometryStore& g, real x, real y, real z) {
    for (int ii = 0; ii < g.n; ++ii) {
        const std::size_t i = static_cast<std::size_t>(ii);
        const real dx = x - g.x[i], dy = y - g.y[i], dz = z - g.z[i];
        // Projection of the offset from the segment centre onto the wire axis, given by the
        // direction cosines cab, sab and salp.
        const real along = dx * g.cab[i] + dy * g.sab[i] + dz * g.salp[i];
        // Slightly more than half the length, so a point exactly at a wire end is not lost to
        // rounding: a length of 0.1 accepts up to 0.05001.
        if ((along < 0 ? -along : along) > real(0.5001) * g.si[i]) continue;
        // Distance squared less axial distance squared is the radial distance squared. The 0.9
        // applies to squares, so the limit is about 0.95 of the radius. The first matching segment
        // decides.
        if (dx * dx + dy * dy + dz * dz - along * along <= real(0.9) * g.bi[i] * g.bi[i]) return g.bi[i];
    }
    return 0;
}

struct Field3 {
    complex x, y, z;
};

// Field of every segment and patch current at the point (wavelengths).
Field3 field_at(RunState& state, real x, real y, real z, bool magnetic) {
    const GeometryStore& g = state.geometry;
    const SolutionWork& sol = state.solution.work;
    const FieldEnvironment& env = state.solution.environment;
    const real radius = radius_at(g, x, y, z);
    Field3 e{};
    for (int j = 1; j <= g.n; ++j) {
        const std::size_t i = static_cast<std::size_t>(j - 1);
        // Source lookup takes the 1-based segment number, while the arrays below use the 0-based
        // i.
        const SourceSegment src = source_segment_of(state, j);
        const SegmentField f = magnetic ? segment_h_field_at(src, env, x, y, z, radius, state.listing.get())
                                        : segment_field_at(src, env, 1, x, y, z, radius, state.listing.get(),
                                                           &state.ground_grid_cursor);
        // The current on a segment is a constant, a sine and a cosine term; each field part is
        // weighted by its own complex amplitude.
        const complex a = sol.seg_current_a[i], b = sol.seg_current_b[i], c = sol.seg_current_c[i];
        e.x += f.ex_const * a + f.ex_sin * b + f.ex_cos * c;
        e.y += f.ey_const * a + f.ey_sin * b + f.ey_cos * c;
        e.z += f.ez_const * a + f.ez_sin * b + f.ez_cos * c;
    }
    const std::size_t n = static_cast<std::size_t>(g.n);
    for (std::size_t p = 0; p < static_cast<std::size_t>(g.m); ++p) {
        SourceSegment src;
        SourcePatch patch = patch_source_of(g, p, src);
        // Patch currents follow the n segment entries as three Cartesian components each, unlike
        // the two per patch in the matrix. With n = 10, patch 2 is at 16, 17 and 18.
        const complex jx = sol.solution_vector[n + 3 * p], jy = sol.solution_vector[n + 3 * p + 1],
                      jz = sol.solution_vector[n + 3 * p + 2];
        // The field routines work per tangent direction, so the Cartesian current is projected
        // onto t1 and t2.
        const complex j1 = g.t1x[p] * jx + g.t1y[p] * jy + g.t1z[p] * jz;
        const complex j2 = g.t2x[p] * jx + g.t2y[p] * jy + g.t2z[p] * jz;
        // For patches the const and sin slots hold the fields of the t1 and t2 currents; the cos
        // slot is not used.
        const auto add = [&](const SegmentField& f) {
            e.x += f.ex_const * j1 + f.ex_sin * j2;
            e.y += f.ey_const * j1 + f.ey_sin * j2;
            e.z += f.ez_const * j1 + f.ez_sin * j2;
        };
        SegmentField f{};
        if (magnetic) {
            patch_h_field_at(src, patch, env, x, y, z, f);
            add(f);
            continue;
        }
        // The electric field takes one call per pass, with the pass number set in the patch source
        // first: ground_kind 1 gives a single pass, 2 adds a second.
        for (int pass = 1; pass <= env.ground_kind; ++pass) {
            patch.image_pass = pass;
            patch_e_field_at(src, patch, env, x, y, z, f);
            add(f);
        }
    }
    return e;
}

void plot_record(const RunState& state, real x, real y, real z, const Field3& f) {
    const RunSettings& s = state.settings;
    std::FILE* plot = state.plot_file.get();
    if (s.plot_flags[0] != 2 || plot == nullptr) return;
    // A negative flag selects x, zero y and a positive one z. These are Cartesian values even for
    // a spherical grid.
    const real abscissa = s.plot_flags[3] < 0 ? x : s.plot_flags[3] == 0 ? y : z;
    const auto pair = [&](const complex& c, real& a, real& b) {
        if (s.plot_flags[1] == 1) {
            a = c.real();
            b = c.imag();
        } else {
            a = cabs(c);
            b = carg(c) * kRadToDeg;
        }
    };
    // The lambda above treats anything but 1 as magnitude and phase, so other formats have to be
    // turned away before it is called.
    if (s.plot_flags[1] != 1 && s.plot_flags[1] != 2) return;
    const complex comp[3] = {f.x, f.y, f.z};
    real v[6];
    for (int k = 0; k < 3; ++k) pair(comp[k], v[2 * k], v[2 * k + 1]);
    if (s.plot_flags[2] >= 1 && s.plot_flags[2] <= 3) {
        // Component 2, for example, gives k = 1 and prints v[2] and v[3], the pair for y.
        const int k = s.plot_flags[2] - 1;
        std::fprintf(plot, "%12.4E %12.4E %12.4E\n", pd(abscissa), pd(v[2 * k]), pd(v[2 * k + 1]));
    } else if (s.plot_flags[2] == 4) {
        std::fprintf(plot, "%12.4E %12.4E %12.4E %12.4E %12.4E %12.4E %12.4E\n", pd(abscissa), pd(v[0]),
                     pd(v[1]), pd(v[2]), pd(v[3]), pd(v[4]), pd(v[5]));
    }
}

}  // namespace

void list_near_fields(RunState& state) {
    const RunSettings& s = state.settings;
    if (!s.near_field_magnetic) {
        state.print(
            "\n\n\n                             -------- NEAR ELECTRIC FIELDS --------\n     ------- "
            "LOCATION -------     "
            "------- EX ------    ------- EY ------    ------- EZ ------\n      X         Y         Z       "
            "MAGNITUDE   "
            "PHASE    MAGNITUDE   PHASE    MAGNITUDE   PHASE\n    METERS    METERS    METERS     VOLTS/M  "
            "DEGREES    "
            "VOLTS/M   DEGREES     VOLTS/M  DEGREES");
    } else {
        state.print(
            "\n\n\n                                   -------- NEAR MAGNETIC FIELDS ---------\n\n     "
            "------- LOCATION "
            "-------     ------- HX ------    ------- HY ------    ------- HZ ------\n      X         Y      "
            "   Z       "
            "MAGNITUDE   PHASE    MAGNITUDE   PHASE    MAGNITUDE   PHASE\n    METERS    METERS    METERS     "
            " AMPS/M  "
            "DEGREES      AMPS/M  DEGREES      AMPS/M  DEGREES");
    }
    const bool spherical = s.near_field_kind != 0;
    const auto& p = s.near_params;
    const real lam = s.wavelength;
    // Each coordinate starts one step early because the loop adds the step first: start 5 and step
    // 2 give 3 here, then 5, 7, 9. The inner two are reset on every outer turn, and the first
    // coordinate varies fastest.
    real c3 = p[2] - p[5];
    for (int k3 = 0; k3 < s.near_counts[2]; ++k3) {
        c3 += p[5];
        const real st = dsin(c3 * kDegToRad), ct = dcos(c3 * kDegToRad);
        real c2 = p[1] - p[4];
        for (int k2 = 0; k2 < s.near_counts[1]; ++k2) {
            c2 += p[4];
            const real sp = dsin(c2 * kDegToRad), cp = dcos(c2 * kDegToRad);
            real c1 = p[0] - p[3];
            for (int k1 = 0; k1 < s.near_counts[0]; ++k1) {
                c1 += p[3];
                real x = c1, y = c2, z = c3;
                // In the spherical case c1 is the radius, c2 the azimuth and c3 the angle from the
                // z axis, in degrees: (2, 0, 90) becomes x = 2, y = 0 and z = 0 within rounding.
                if (spherical) {
                    x = c1 * st * cp;
                    y = c1 * st * sp;
                    z = c1 * ct;
                }
                // Only the field evaluation uses wavelengths; the table and plot keep metres. At a
                // wavelength of 10, x = 5 is passed as 0.5.
                const Field3 f = field_at(state, x / lam, y / lam, z / lam, s.near_field_magnetic);
                state.print("\n %9.4f %9.4f %9.4f  %11.4E %7.2f  %11.4E %7.2f  %11.4E %7.2f", pd(x), pd(y),
                            pd(z), pd(cabs(f.x)), pd(carg(f.x) * kRadToDeg), pd(cabs(f.y)),
                            pd(carg(f.y) * kRadToDeg), pd(cabs(f.z)), pd(carg(f.z) * kRadToDeg));
                plot_record(state, x, y, z, f);
            }
        }
    }
}

}  // namespace qir2c::QIR2C_BUILD
