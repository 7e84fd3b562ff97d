// Field of a source segment at the observation segment centres: lumped element far away,
// thin-wire or extended kernel close by, then the ground image (perfect ground or Fresnel
// reflection coefficients with the optional radial screen) and the Sommerfeld correction.
#include "solver/fill_stripe.hpp"

#include "solver/grounded_end_charge.hpp"
#include "solver/math.hpp"
#include "solver/segment_kernel_fields.hpp"
#include "solver/wire_kernels.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

struct Vec3c {
    complex x, y, z;
};

// Reflection coefficients of the image pass for one observation point.
struct ImageReflection {
    complex refs, refps;
    real px = 0, py = 0;
};

ImageReflection reflection_for(const FieldEnvironment& env, real xi, real yi, real zi, real xs, real ys,
                               real zs, real xij, real yij, real zij, real r) {
    complex zr = env.ground_zrati;
    if (env.radial_count > 0) {
        const real xspec = (xi * zs + zi * xs) / (zi + zs);
        const real yspec = (yi * zs + zi * ys) / (zi + zs);
        const real rs = dsqrt(xspec * xspec + yspec * yspec + env.screen_t2 * env.screen_t2);
        if (rs <= env.screen_length_wl) {
            const complex zscrn = env.screen_t1 * rs * dlog(rs / env.screen_t2);
            zr = zscrn * env.ground_zrati / (kEta * env.ground_zrati + zscrn);
        }
    }
    ImageReflection out;
    const real xymag = dsqrt(xij * xij + yij * yij);
    real cth = 1;
    complex zrsin = 1;
    if (xymag > 1e-6) {
        out.px = -yij / xymag;
        out.py = xij / xymag;
        cth = zij / r;
        zrsin = csqrt(real(1) - zr * zr * (1 - cth * cth));
    }
    out.refs = (cth - zr * zrsin) / (cth + zr * zrsin);
    out.refps = -(zr * cth - zrsin) / (zr * cth + zrsin) - out.refs;
    return out;
}

// The image field of the three parts as the finite ground reflects it.
void reflect(const ImageReflection& refl, Vec3c (&t)[3]) {
    for (auto& v : t) {
        const complex ep = refl.px * v.x + refl.py * v.y;
        v.x = refl.refs * v.x + refl.refps * refl.px * ep;
        v.y = refl.refs * v.y + refl.refps * refl.py * ep;
        v.z = refl.refs * v.z;
    }
}

}  // namespace

FillRecord segment_pair_field(const SourceSegment& src, int source_index, const WireGeometry& g, int i,
                              const FieldEnvironment& env, std::FILE* listing) {
    const real xi = g.x[i], yi = g.y[i], zi = g.z[i], ai = g.bi[i];
    const real xs = src.x, ys = src.y, zs = src.z;
    const real dx = src.dir_x, dy = src.dir_y, dz = src.dir_z;
    const real xij = xi - xs;
    const real yij = yi - ys;

    Vec3c acc[3] = {};  // constant, sine, cosine part
    for (int pass = 0; pass < env.ground_kind; ++pass) {
        const real rfl = pass == 0 ? real(1) : real(-1);
        const int ij = pass == 0 ? i - source_index : 1;
        const real dzr = dz * rfl;
        const real zij = zi - rfl * zs;
        const AxisOffset at = axis_offset(xij, yij, zij, dx, dy, dzr, ai);
        const real ux = at.ux, uy = at.uy, uz = at.uz, r = at.r;
        const KernelFields k = segment_kernel_fields(src, env, ij, at, listing);

        const complex ez[3] = {k.ezk, k.ezs, k.ezc};
        const complex er[3] = {k.erk, k.ers, k.erc};
        Vec3c t[3];
        for (int q = 0; q < 3; ++q) {
            t[q] = {ez[q] * dx + er[q] * ux, ez[q] * dy + er[q] * uy, ez[q] * dzr + er[q] * uz};
        }
        if (pass == 0) {
            for (int q = 0; q < 3; ++q) acc[q] = t[q];
            continue;
        }
        // The kernels put the charges a current leaves at the segment ends into every part.
        // At a junction the neighbouring segment's image leaves the opposite charge at the
        // same point, so over a reflection-coefficient ground both are reflected with the
        // coefficients of that point rather than of either segment's centre; at an end on
        // the ground the wire continues into its image, and the two charges cancel in full
        // whatever the ground.
        const bool reflected = env.ground_type <= 0;
        Vec3c end_charge[2][3] = {};
        for (int e = 1; e <= 2; ++e) {
            if (!reflected && e != src.ground_end) continue;
            const EndChargeField f = end_charge_field(src, e, at, dx, dy, dzr);
            for (int q = 0; q < 3; ++q) {
                end_charge[e - 1][q] = {f.x[q], f.y[q], f.z[q]};
                t[q].x -= f.x[q];
                t[q].y -= f.y[q];
                t[q].z -= f.z[q];
            }
        }
        if (reflected) {
            const ImageReflection refl = reflection_for(env, xi, yi, zi, xs, ys, zs, xij, yij, zij, r);
            reflect(refl, t);
        }
        for (int e = 1; e <= 2; ++e) {
            Vec3c(&c)[3] = end_charge[e - 1];
            const bool grounded = e == src.ground_end;
            if (reflected && !grounded) {
                const real side = e == 1 ? real(-0.5) : real(0.5);
                const real xe = xs + side * src.length * dx, ye = ys + side * src.length * dy,
                           ze = zs + side * src.length * dz;
                const real xie = xi - xe, yie = yi - ye, zie = zi + ze;
                const real re = dsqrt(xie * xie + yie * yie + zie * zie + ai * ai);
                reflect(reflection_for(env, xi, yi, zi, xe, ye, ze, xie, yie, zie, re), c);
            }
            const complex w = grounded ? complex(1, 0) : env.ground_frati;
            for (int q = 0; q < 3; ++q) {
                acc[q].x -= w * c[q].x;
                acc[q].y -= w * c[q].y;
                acc[q].z -= w * c[q].z;
            }
        }
        for (int q = 0; q < 3; ++q) {
            acc[q].x -= env.ground_frati * t[q].x;
            acc[q].y -= env.ground_frati * t[q].y;
            acc[q].z -= env.ground_frati * t[q].z;
        }
    }
    FillRecord rec{acc[0].x, acc[0].y, acc[0].z, acc[1].x, acc[1].y, acc[1].z,
                   acc[2].x, acc[2].y, acc[2].z, 0,        0,        0};
    if (env.ground_type == 2 && env.ground_interaction != nullptr) {
        env.ground_interaction->add_correction(src, g, i, rec);
    }
    const real cx = g.cab[i], cy = g.sab[i], cz = g.salp[i];
    rec.et_const = cx * rec.ex_const + cy * rec.ey_const + cz * rec.ez_const;
    rec.et_sin = cx * rec.ex_sin + cy * rec.ey_sin + cz * rec.ez_sin;
    rec.et_cos = cx * rec.ex_cos + cy * rec.ey_cos + cz * rec.ez_cos;
    return rec;
}

void fill_stripe(const StripeContext& c, int stripe) {
    // Sources between two termination polls.
    constexpr std::size_t kPollSources = 64;
    const int stripes = c.stripes;
    const int begin = c.first - 1;
    // First observation index of this stripe.
    const int start = begin + ((stripe - begin % stripes) % stripes + stripes) % stripes;
    for (std::size_t n = 0; n < c.sources.size(); ++n) {
        if (n % kPollSources == 0 && c.stop_requested && c.stop_requested()) return;
        const StripeSource& src = c.sources[n];
        const std::size_t entries = src.rows.size();
        for (int i = start; i <= c.last - 1; i += stripes) {
            const FillRecord r =
                segment_pair_field(src.source, src.index, *c.geometry, i, *c.environment, c.listing);
            complex* column = c.matrix + c.ld * static_cast<std::size_t>(i);
            for (std::size_t k = 0; k < entries; ++k) {
                column[src.rows[k]] +=
                    src.const_coef[k] * r.et_const + src.sin_coef[k] * r.et_sin + src.cos_coef[k] * r.et_cos;
            }
            if (src.loaded && i == src.index) {
                for (std::size_t k = 0; k < entries; ++k)
                    column[src.rows[k]] -= (src.const_coef[k] + src.cos_coef[k]) * src.load;
            }
        }
    }
}

}  // namespace qir2c::QIR2C_BUILD
