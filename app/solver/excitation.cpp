// Excitation vectors. Entry i (segment) is minus the applied tangential field at the
// segment centre; patch entries n + 2p and n + 2p + 1 are the applied magnetic field
// along the patch's second and first tangent.
#include "solver/excitation.hpp"

#include <algorithm>

#include "solver/basis_functions.hpp"
#include "solver/geometry_sources.hpp"
#include "solver/math.hpp"
#include "solver/matrix_fill.hpp"
#include "solver/segment_field_at.hpp"
#include "solver/segment_patch_fields.hpp"
#include "solver/vec3.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

using cvec = std::array<complex, 3>;

// Bilinear product without conjugation, so the phase of the complex vector passes unchanged into
// the excitation entry.
complex dotc(const cvec& a, Vec3 d) { return a[0] * d.x + a[1] * d.y + a[2] * d.z; }

Vec3 seg_dir(const GeometryStore& g, int i) { return {g.cab[i], g.sab[i], g.salp[i]}; }
Vec3 tangent1(const GeometryStore& g, int p) { return {g.t1x[p], g.t1y[p], g.t1z[p]}; }
Vec3 tangent2(const GeometryStore& g, int p) { return {g.t2x[p], g.t2y[p], g.t2z[p]}; }

// Types outside 1 to 4 (the voltage sources 0 and 5) print nothing here. Types 1 to 3 print only
// while print_current_flag is below 1, whereas a current source is listed whatever the flag says.
void write_heading(RunState& state) {
    const RunSettings& s = state.settings;
    const int type = s.excitation_type;
    if (type < 1 || type > 4) return;
    if (s.print_current_flag < 1 || type == 4)
        state.print("\n\n\n                             ---------- EXCITATION ----------");
    const auto& p = s.excitation_params;
    if (type == 4) {
        state.print(
            "\n                                      CURRENT SOURCE\n                     -- POSITION "
            "(METERS) --  "
            "     ORIENTATION (DEG)\n                     X          Y          Z       ALPHA        BETA   "
            "DIPOLE "
            "MOMENT\n               %10.5f %10.5f %10.5f  %7.2f     %7.2f    %8.3f",
            pd(p[0]), pd(p[1]), pd(p[2]), pd(p[3]), pd(p[4]), pd(p[5]));
    } else if (s.print_current_flag < 1) {
        state.print(
            "\n  PLANE WAVE - THETA: %7.2f deg, PHI: %7.2f deg, ETA=%7.2f DEG, TYPE - %s  AXIAL RATIO: %6.3f",
            pd(p[0]), pd(p[1]), pd(p[2]), polarisation_name(type), pd(p[5]));
    }
}

// Segment lengths are held in wavelengths, so the length is scaled back to metres before the
// voltage is turned into a field. With a length of 0.05 and a wavelength of 2 m, 1 V gives -1 /
// 0.1 = -10. The entry is assigned, not added: of two sources on one segment the later one counts.
void applied_field_sources(RunState& state, std::vector<complex>& v) {
    const GeometryStore& g = state.geometry;
    for (const SourceEntry& src : state.settings.voltage_sources) {
        check_segment_number(state, src.segment);
        const real len = g.si[src.segment - 1] * state.settings.wavelength;
        v[src.segment - 1] = complex(-src.voltage.real() / len, -src.voltage.imag() / len);
    }
}

// Each source drives a known current, its factor times the basis function around the segment. The
// field of that current is accumulated over all segments and patches, so several sources add up,
// also on top of entries already set by applied_field_sources.
void slope_sources(RunState& state, std::vector<complex>& v) {
    const GeometryStore& g = state.geometry;
    SolutionWork& sol = state.solution.work;
    for (const SourceEntry& src : state.settings.slope_sources) {
        check_segment_number(state, src.segment);
        // Must come before the copy of state.basis below, because this call is what fills it for
        // the source segment.
        const complex id = slope_current_factor(state, src.segment, src.voltage);
        // The two lists grow in step, so equal positions describe the same source;
        // set_up_excitation empties both before each new set-up.
        sol.applied_slope_segment.push_back(src.segment);
        sol.applied_slope_voltage.push_back(src.voltage);
        const BasisSet basis = state.basis;  // the field calls below do not touch it, but keep a copy
        for (int e = 0; e < basis.count; ++e) {
            const int j = basis.segment[e];
            const real a = basis.const_coef[e], b = basis.sin_coef[e], c = basis.cos_coef[e];
            const SourceSegment source = source_segment_of(state, j);
            // The record holds separate fields for the constant, sine and cosine parts of the
            // current, which a, b and c weight. The offset i - (j - 1) is 0 when the observed
            // segment is the source segment itself, j being 1-based and i 0-based.
            for (int i = 0; i < g.n; ++i) {
                const SegmentField f =
                    segment_field_at(source, state.solution.environment, i - (j - 1), g.x[i], g.y[i], g.z[i],
                                     g.bi[i], state.listing.get(), &state.ground_grid_cursor);
                const Vec3 d = seg_dir(g, i);
                const complex e0 = f.ex_const * d.x + f.ey_const * d.y + f.ez_const * d.z;
                const complex es = f.ex_sin * d.x + f.ey_sin * d.y + f.ez_sin * d.z;
                const complex ec = f.ex_cos * d.x + f.ey_cos * d.y + f.ez_cos * d.z;
                v[i] -= (e0 * a + es * b + ec * c) * id;
            }
            for (int p = 0; p < g.m; ++p) {
                const std::size_t pp = static_cast<std::size_t>(p);
                const SegmentField h =
                    segment_h_field_at(source, state.solution.environment, g.patch_x[pp], g.patch_y[pp],
                                       g.patch_z[pp], 0, state.listing.get());
                // The ex, ey and ez members of this record carry magnetic field components here.
                // They are projected on one tangent and given the patch's sign, and are added
                // where the segment entries subtract.
                const auto along = [&](Vec3 t) {
                    const complex h0 = h.ex_const * t.x + h.ey_const * t.y + h.ez_const * t.z;
                    const complex hs = h.ex_sin * t.x + h.ey_sin * t.y + h.ez_sin * t.z;
                    const complex hc = h.ex_cos * t.x + h.ey_cos * t.y + h.ez_cos * t.z;
                    return g.patch_sign[pp] * (h0 * a + hs * b + hc * c) * id;
                };
                v[static_cast<std::size_t>(g.n + 2 * p)] += along(tangent2(g, p));
                v[static_cast<std::size_t>(g.n + 2 * p + 1)] += along(tangent1(g, p));
            }
            // A loaded segment also sees the voltage term of its load impedance. The current at
            // the segment centre is a + c, since the sine part vanishes there and the cosine is 1.
            if (state.settings.load_count() > 0 && !state.solution.segment_load_impedance.empty())
                v[j - 1] += state.solution.segment_load_impedance[j - 1] * id * (a + c);
        }
    }
}

// P is the electric field direction, theta and phi unit vectors mixed by the angle eta; W is the
// direction of travel, towards the origin; Q = W x P is the magnetic field direction. For theta =
// phi = eta = 0 they are (1,0,0), (0,0,-1) and (0,-1,0).
void plane_wave(RunState& state, std::vector<complex>& v) {
    const GeometryStore& g = state.geometry;
    const RunSettings& s = state.settings;
    const FieldEnvironment& env = state.solution.environment;
    const real th = s.excitation_params[0] * kDegToRad;
    const real ph = s.excitation_params[1] * kDegToRad;
    const real et = s.excitation_params[2] * kDegToRad;
    const real cth = dcos(th), sth = dsin(th), cph = dcos(ph), sph = dsin(ph), cet = dcos(et), set = dsin(et);
    const Vec3 P{cth * cph * cet - sph * set, cth * sph * cet + cph * set, -sth * cet};
    const Vec3 W{-sth * cph, -sth * sph, -cth};
    const Vec3 Q = cross(W, P);
    const bool ground = env.ground_kind != 1;
    // Both coefficients stay -1 for ground type 1. The formulas below reach the same values when
    // zr is 0, and they give rv = rh at vertical incidence, where the two polarisations can't be
    // told apart.
    complex rv = -1, rh = -1;
    if (ground && env.ground_type != 1) {
        const complex zr = env.ground_zrati;
        const complex root = csqrt(real(1) - zr * zr * sth * sth);
        rh = (zr * cth - root) / (zr * cth + root);
        rv = -(cth - zr * root) / (cth + zr * root);
    }
    cvec cseg{P.x, P.y, P.z};
    cvec cpat{Q.x, Q.y, Q.z};
    // Elliptic waves add a quadrature part along Q, its sign giving the sense of rotation. The
    // magnetic vector is W x cseg, and as W x Q = -P its second term takes a minus sign.
    if (s.excitation_type != 1) {
        const complex tau =
            s.excitation_type == 2 ? complex(0, -s.excitation_params[5]) : complex(0, s.excitation_params[5]);
        cseg = {P.x + tau * Q.x, P.y + tau * Q.y, P.z + tau * Q.z};
        cpat = {Q.x - tau * P.x, Q.y - tau * P.y, Q.z - tau * P.z};
    }
    // Positions are in wavelengths, so moving a quarter wavelength along W turns the phase by -90
    // degrees.
    const auto phase = [&](real x, real y, real z) {
        return cexp(complex(0, -kTwoPi * (W.x * x + W.y * y + W.z * z)));
    };
    // The bracket is the field component along the horizontal phi direction. Adding it back times
    // rh - rv makes that component reflect with rh while the rest reflects with rv.
    const complex tseg = (cseg[1] * cph - cseg[0] * sph) * (rh - rv);
    // With both coefficients at -1 the image is (-Ex, -Ey, Ez): at z = 0 the horizontal field
    // cancels and the vertical field doubles.
    const cvec cseg_image{rv * cseg[0] - tseg * sph, rv * cseg[1] + tseg * cph, -rv * cseg[2]};
    for (int i = 0; i < g.n; ++i) {
        const Vec3 d = seg_dir(g, i);
        v[i] = -dotc(cseg, d) * phase(g.x[i], g.y[i], g.z[i]);
        // The reflected wave is evaluated as the incident phase at the mirrored height -z.
        if (ground) v[i] -= dotc(cseg_image, d) * phase(g.x[i], g.y[i], -g.z[i]);
    }
    // The coefficients swap roles for the magnetic field, whose phi component belongs to the
    // electric field in the plane of incidence. With both at -1 the horizontal part is kept and
    // the vertical part changes sign.
    const complex tpat = (cpat[1] * cph - cpat[0] * sph) * (rv - rh);
    const cvec cpat_image{-(rh * cpat[0] - tpat * sph), -(rh * cpat[1] + tpat * cph), rh * cpat[2]};
    for (int p = 0; p < g.m; ++p) {
        const real k = g.patch_sign[p] * real(0.002654420938);
        const complex gp = phase(g.patch_x[p], g.patch_y[p], g.patch_z[p]) * k;
        const std::size_t at = static_cast<std::size_t>(g.n + 2 * p);
        v[at + 1] = dotc(cpat, tangent1(g, p)) * gp;
        v[at] = dotc(cpat, tangent2(g, p)) * gp;
        if (ground) {
            const complex gi = phase(g.patch_x[p], g.patch_y[p], -g.patch_z[p]) * k;
            v[at + 1] += dotc(cpat_image, tangent1(g, p)) * gi;
            v[at] += dotc(cpat_image, tangent2(g, p)) * gi;
        }
    }
}

// Works in wavelengths: the position is divided by the wavelength and the moment by its square.
// Alpha is the elevation above the xy plane and beta the azimuth, so alpha = 90 points the element
// along +z.
void current_element(RunState& state, std::vector<complex>& v) {
    const GeometryStore& g = state.geometry;
    const RunSettings& s = state.settings;
    const real lam = s.wavelength;
    const Vec3 src{s.excitation_params[0] / lam, s.excitation_params[1] / lam, s.excitation_params[2] / lam};
    const real al = s.excitation_params[3] * kDegToRad, be = s.excitation_params[4] * kDegToRad;
    const Vec3 w{dcos(al) * dcos(be), dcos(al) * dsin(be), dsin(al)};
    const real moment = s.excitation_params[5] / (lam * lam);
    const real ds = real(59.958) * moment;
    const real dh = moment / real(12.56637061435916);
    struct Local {
        real r;
        Vec3 q;
        real c, sn;
        complex t1;
    };
    // Describes a point relative to the element: distance, cosine and sine of the angle from its
    // axis w, the unit vector q across the axis, and the phase over the distance. Returns false
    // when the point coincides with the source, and the callers then leave the entry at the zero
    // set by set_up_excitation.
    const auto local = [&](Vec3 point, Local& out) {
        const Vec3 d = point - src;
        const real r2 = dot(d, d);
        if (r2 < real(1e-30)) return false;
        out.r = dsqrt(r2);
        const Vec3 u = d / out.r;
        out.c = dot(u, w);
        // Clamped because rounding can push the cosine slightly past 1, which would make the
        // root's argument negative.
        out.sn = dsqrt(std::max(real(0), 1 - out.c * out.c));
        Vec3 q = u - w * out.c;
        const real qn = norm(q);
        // On the axis q has no defined direction, so an arbitrary one avoids a division by zero;
        // the field across the axis vanishes there with the sine.
        out.q = qn >= real(1e-30) ? q / qn : Vec3{1, 0, 0};
        out.t1 = cexp(complex(0, -kTwoPi * out.r));
        return true;
    };
    for (int i = 0; i < g.n; ++i) {
        Local l;
        if (!local({g.x[i], g.y[i], g.z[i]}, l)) continue;
        const complex t2 = complex(1, -1 / (kTwoPi * l.r)) / (l.r * l.r);
        const complex er = ds * l.t1 * t2 * l.c;
        const complex eth = real(0.5) * ds * l.t1 * (complex(0, kTwoPi / l.r) + t2) * l.sn;
        // Turns the radial and polar components into parts along w and q. Broadside to the element
        // c is 0 and sn is 1, leaving only -eth along the axis.
        const complex ea = er * l.c - eth * l.sn;
        const complex eq = er * l.sn + eth * l.c;
        const Vec3 d = seg_dir(g, i);
        v[i] = -(ea * dot(w, d) + eq * dot(l.q, d));
    }
    for (int p = 0; p < g.m; ++p) {
        Local l;
        if (!local({g.patch_x[p], g.patch_y[p], g.patch_z[p]}, l)) continue;
        // The magnetic field circles the axis: for an element along z and a point on the x axis, b
        // points along y.
        const Vec3 b = cross(w, l.q);
        const complex h = dh * l.t1 * complex(1 / l.r, kTwoPi) / l.r * l.sn * g.patch_sign[p];
        const std::size_t at = static_cast<std::size_t>(g.n + 2 * p);
        v[at + 1] = h * dot(b, tangent1(g, p));
        v[at] = h * dot(b, tangent2(g, p));
    }
}

}  // namespace

const char* polarisation_name(int excitation_type) {
    switch (excitation_type) {
        case 1:
            return "LINEAR";
        case 2:
            return "RIGHT";
        case 3:
            return "LEFT";
        default:
            return "";
    }
}

void check_segment_number(RunState& state, int segment) {
    // Callers subscript with segment - 1 straight after this check, so 0 has to be stopped just as
    // n + 1 is.
    if (segment < 1 || segment > state.geometry.n) {
        state.print("\n\n  CHECK DATA, SEGMENT NUMBER %d IS GREATER THAN THE NUMBER OF SEGMENTS %d", segment,
                    state.geometry.n);
        state.stop(-1);
    }
}

SourceSegment source_segment_of(const RunState& state, int j) {
    const GeometryStore& g = state.geometry;
    SourceSegment s = segment_source_of(g, static_cast<std::size_t>(j - 1));
    // Without the extended kernel the end kinds stay as segment_source_of set them. Note the
    // numbering: that call takes a 0-based index, extended_end_kind the 1-based j.
    if (state.settings.extended_kernel == 1) {
        s.end1_kind = extended_end_kind(g, j, 1);
        s.end2_kind = extended_end_kind(g, j, 2);
    }
    return s;
}

complex slope_current_factor(RunState& state, int s, complex v) {
    GeometryStore& g = state.geometry;
    const int saved = g.icon1[s - 1];
    // End 1 is marked as unconnected only while TBF builds the basis function, so the source sits
    // at a free end; the saved code must go back, since other stages read the same connection
    // table.
    g.icon1[s - 1] = 0;
    TBF(state, s, 0);
    g.icon1[s - 1] = saved;
    const BasisSet& b = state.basis;
    // Relies on TBF placing segment s itself last in the basis set, as its coefficients are
    // combined below with the length and radius of s.
    const int last = b.count - 1;
    const real h = g.si[s - 1] / 2;
    const real c60 = real(0.01666666753590107);
    const complex num = complex(0, -1) * v * c60;
    // The first bracket is the slope of b sin + c cos at end 1, half a length before the centre,
    // apart from the factor 2 pi. The logarithm takes the ratio of full segment length to radius.
    const real den = (b.sin_coef[last] * dcos(kTwoPi * h) + b.cos_coef[last] * dsin(kTwoPi * h)) *
                     (dlog(2 * h / g.bi[s - 1]) - 1) * state.settings.wavelength;
    return num / den;
}

void set_up_excitation(RunState& state) {
    const GeometryStore& g = state.geometry;
    SolutionWork& sol = state.solution.work;
    write_heading(state);
    sol.applied_slope_segment.clear();
    sol.applied_slope_voltage.clear();
    // Patches fill only two entries each, so with n = 10 and m = 2 the vector has 16 entries and
    // the last two stay zero.
    sol.solution_vector.resize(static_cast<std::size_t>(g.n + 3 * g.m));
    std::vector<complex>& v = sol.solution_vector;
    const int type = state.settings.excitation_type;
    // Every type starts from a cleared vector: entries a set-up leaves alone (the point of a
    // current source) must not keep the previous solution.
    std::fill(v.begin(), v.end(), complex(0, 0));
    if (type == 0 || type == 5) {
        // Applied-field sources go first because they assign their entries; run after the slope
        // sources they would wipe out contributions already accumulated there.
        applied_field_sources(state, v);
        slope_sources(state, v);
    } else if (type >= 1 && type <= 3) {
        plane_wave(state, v);
    } else if (type == 4) {
        current_element(state, v);
    }
}

}  // namespace qir2c::QIR2C_BUILD
