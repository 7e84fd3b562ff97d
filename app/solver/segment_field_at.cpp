// Direct and image passes of the field of a segment at a point: lumped element beyond the
// approximation distance, thin-wire or extended kernel closer in, reflection coefficients
// (with the radial screen) for the finite ground.
#include "solver/segment_field_at.hpp"

#include "solver/ground_interaction.hpp"
#include "solver/grounded_end_charge.hpp"
#include "solver/math.hpp"
#include "solver/segment_kernel_fields.hpp"

namespace qir2c::QIR2C_BUILD {

SegmentField segment_field_at(const SourceSegment& src, const FieldEnvironment& env, int self_flag, real x,
                              real y, real z, real radius, std::FILE* listing, GridCursor* cursor) {
    const real xij = x - src.x;
    const real yij = y - src.y;
    SegmentField out{};
    complex* parts[3][3] = {{&out.ex_const, &out.ey_const, &out.ez_const},
                            {&out.ex_sin, &out.ey_sin, &out.ez_sin},
                            {&out.ex_cos, &out.ey_cos, &out.ez_cos}};
    const int passes = env.ground_kind == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        const real zij = pass == 1 ? z - src.z : z + src.z;
        const real salpr = pass == 1 ? src.dir_z : -src.dir_z;
        const int ij = pass == 1 ? self_flag : 1;
        const AxisOffset at = axis_offset(xij, yij, zij, src.dir_x, src.dir_y, salpr, radius);
        const real ux = at.ux, uy = at.uy, uz = at.uz, r = at.r;
        const KernelFields k = segment_kernel_fields(src, env, ij, at, listing);
        const complex ez[3] = {k.ezk, k.ezs, k.ezc};
        const complex er[3] = {k.erk, k.ers, k.erc};
        complex v[3][3];
        for (int q = 0; q < 3; ++q) {
            v[q][0] = ux * er[q] + src.dir_x * ez[q];
            v[q][1] = uy * er[q] + src.dir_y * ez[q];
            v[q][2] = uz * er[q] + salpr * ez[q];
        }
        if (pass == 1) {
            for (int q = 0; q < 3; ++q)
                for (int c = 0; c < 3; ++c) *parts[q][c] = v[q][c];
            continue;
        }
        // Reflection of the image field of a source point (the centre, or an end for the
        // charge the kernels put there) by the finite ground.
        const auto reflect = [&](real sx, real sy, real sz, real rr, complex(&w)[3][3]) {
            complex zr = env.ground_zrati;
            if (env.radial_count > 0) {
                const real xs = (x * sz + sx * z) / (sz + z);
                const real ys = (sy * z + y * sz) / (sz + z);
                const real rs = dsqrt(xs * xs + ys * ys + env.screen_t2 * env.screen_t2);
                if (rs <= env.screen_length_wl) {
                    const complex zs = env.screen_t1 * rs * dlog(rs / env.screen_t2);
                    zr = zs * zr / (kEta * zr + zs);
                }
            }
            const real hxs = x - sx, hys = y - sy;
            const real rh = dsqrt(hxs * hxs + hys * hys);
            real cth = 1;
            complex zrsin = 1;
            real hx = 0, hy = 0;
            if (rh > 1e-6) {
                hx = -hys / rh;
                hy = hxs / rh;
                cth = (z + sz) / rr;
                zrsin = csqrt(real(1) - zr * zr * (1 - cth * cth));
            }
            const complex rrv = (cth - zr * zrsin) / (cth + zr * zrsin);
            const complex rrh = (zrsin - zr * cth) / (zr * cth + zrsin);
            for (auto& part : w) {
                const complex q = hx * part[0] + hy * part[1];
                part[0] = rrv * part[0] + (rrh - rrv) * hx * q;
                part[1] = rrv * part[1] + (rrh - rrv) * hy * q;
                part[2] = rrv * part[2];
            }
        };
        // The charges the kernels put at the ends: reflected with the coefficients of the end
        // point, so that a junction's two charges cancel in the image as they do in the
        // direct field; at an end on the ground they cancel in full whatever the ground.
        const bool reflected = env.ground_type <= 0;
        complex end_charge[2][3][3] = {};
        for (int e = 1; e <= 2; ++e) {
            if (!reflected && e != src.ground_end) continue;
            const EndChargeField f = end_charge_field(src, e, at, src.dir_x, src.dir_y, salpr);
            for (int q = 0; q < 3; ++q) {
                end_charge[e - 1][q][0] = f.x[q];
                end_charge[e - 1][q][1] = f.y[q];
                end_charge[e - 1][q][2] = f.z[q];
                for (int c = 0; c < 3; ++c) v[q][c] -= end_charge[e - 1][q][c];
            }
        }
        if (reflected) reflect(src.x, src.y, src.z, r, v);
        for (int e = 1; e <= 2; ++e) {
            const bool grounded = e == src.ground_end;
            if (reflected && !grounded) {
                const real side = e == 1 ? real(-0.5) : real(0.5);
                const real xe = src.x + side * src.length * src.dir_x,
                           ye = src.y + side * src.length * src.dir_y,
                           ze = src.z + side * src.length * src.dir_z;
                const real hxe = x - xe, hye = y - ye, hze = z + ze;
                reflect(xe, ye, ze, dsqrt(hxe * hxe + hye * hye + hze * hze + radius * radius),
                        end_charge[e - 1]);
            }
            const complex w = grounded ? complex(1, 0) : env.ground_frati;
            for (int q = 0; q < 3; ++q)
                for (int c = 0; c < 3; ++c) *parts[q][c] -= w * end_charge[e - 1][q][c];
        }
        for (int q = 0; q < 3; ++q)
            for (int c = 0; c < 3; ++c) *parts[q][c] -= env.ground_frati * v[q][c];
    }
    // Over the Sommerfeld ground the exact interaction adds its correction at the point.
    const auto* sommerfeld = dynamic_cast<const SommerfeldGroundInteraction*>(env.ground_interaction);
    if (env.ground_type == 2 && sommerfeld != nullptr) {
        NineFields fields;
        for (int q = 0; q < 3; ++q)
            for (int c = 0; c < 3; ++c) fields[static_cast<std::size_t>(3 * q + c)] = *parts[q][c];
        const NineFields g = sommerfeld->correction_at(src, x, y, z, radius, fields, cursor);
        for (int q = 0; q < 3; ++q)
            for (int c = 0; c < 3; ++c) *parts[q][c] += g[static_cast<std::size_t>(3 * q + c)];
    }
    return out;
}

}  // namespace qir2c::QIR2C_BUILD
