// Magnetic field of a segment, electric and magnetic fields of a patch current element,
// with their ground images.
#include "solver/segment_patch_fields.hpp"

#include "solver/math.hpp"
#include "solver/romberg.hpp"

namespace qir2c::QIR2C_BUILD {
namespace {

// Used for the end-point phases of the sine and cosine H parts, while the integral and the patch
// routines use kTwoPi. Exchanging the two shifts the low digits of the results.
constexpr real kKappa = 6.2831854820251465;  // 2 pi rounded to single precision
constexpr real kFourPi = 12.56637061435916;
const complex kJ{0, 1};

struct V3 {
    complex x, y, z;
};

// Horizontal direction and root of the finite-ground reflection coefficients.
struct Fresnel {
    real px = 0, py = 0, cth = 1;
    complex root{1, 0};
};
// (px, py) is the horizontal unit vector perpendicular to the horizontal offset, that is, the
// normal of the plane of incidence: an offset of (3, 4) gives (-0.8, 0.6). Straight above the
// image that plane is undefined, so the defaults stay: normal incidence with a zero direction,
// which also removes the callers' terms along it.
Fresnel fresnel(real dx, real dy, real cth, const complex& Z) {
    Fresnel f;
    const real rho = dsqrt(dx * dx + dy * dy);
    if (rho <= 1e-6) return f;
    f.px = -dy / rho;
    f.py = dx / rho;
    f.cth = cth;
    f.root = csqrt(real(1) - Z * Z * (1 - cth * cth));
    return f;
}

// Integrand e^(-j r) (1/r^3 + j/r^2) of the constant-current H field.
struct ConstantHIntegrand {
    // Axial and radial coordinates already multiplied by 2 pi, so that r is directly the phase in
    // radians.
    real zk, rhk;
    complex operator()(real t) const {
        const real dt = t - zk;
        const real r = dsqrt(dt * dt + rhk * rhk);
        return cexp(complex(0, -r)) * complex(1 / (r * r * r), 1 / (r * r));
    }
};

}  // namespace

// Works in the segment's own axes: the field circles the wire, so each pass needs one direction, d
// x rho, and three complex amplitudes for the constant, sine and cosine currents. The direct pass
// sets acc and the image pass subtracts from it after weighting by the ground. The result holds H
// although the members of SegmentField carry electric names.
SegmentField segment_h_field_at(const SourceSegment& src, const FieldEnvironment& env, real x, real y, real z,
                                real radius, std::FILE* listing) {
    SegmentField out{};
    V3 acc[3] = {};
    for (int pass = 1; pass <= env.ground_kind; ++pass) {
        const real xs = src.x, ys = src.y, zs = pass == 1 ? src.z : -src.z;
        const real dx = src.dir_x, dy = src.dir_y, dz = pass == 1 ? src.dir_z : -src.dir_z;
        const real vx = x - xs, vy = y - ys, vz = z - zs;
        const real zp = vx * dx + vy * dy + vz * dz;
        const real rx = vx - zp * dx, ry = vy - zp * dy, rz = vz - zp * dz;
        const real rh = dsqrt(rx * rx + ry * ry + rz * rz + radius * radius);
        // With no radial distance there is no direction to normalise, and the divisions by rh
        // below would fail.
        if (rh <= 1e-10) {
            for (auto& a : acc) a = V3{};
            continue;
        }
        const real ux = rx / rh, uy = ry / rh, uz = rz / rh;
        const real fx = dy * uz - dz * uy, fy = dz * ux - dx * uz, fz = dx * uy - dy * ux;  // d x rho
        const real hss = zp >= 0 ? real(1) : real(-1);
        // The amplitudes are computed for the mirrored point at |zp|. The constant and cosine
        // parts are even in zp and need no correction, while the sine part is odd and takes its
        // sign from hss.
        const real za = zp < 0 ? -zp : zp;
        const real s = src.length;
        // Axial distances to the far and near ends. z2 is negative alongside the segment: s = 0.1
        // and za = 0.02 give z1 = 0.07 and z2 = -0.03.
        const real z1 = za + s / 2, z2 = za - s / 2;
        const real dk = kPi * s;
        const real sdk = dsin(dk), cdk = dcos(dk);

        const complex w = romberg_integral(ConstantHIntegrand{kTwoPi * za, kTwoPi * rh}, -dk, dk, listing,
                                           "\n  STEP SIZE LIMITED AT z = %10.5f");
        // Integrating over phase instead of length turns the factor rh / (4 pi) into (2 pi)^2 rh /
        // (4 pi), which is pi rh.
        const complex hk = (kTwoPi * rh / 2) * w;
        complex hs, hc;
        // The closed form divides differences of nearly equal terms by rh, which loses digits
        // close to the axis, so an expansion replaces it there. For z2 = 0.05 and rh = 0.00001 the
        // ratio is 0.0002 and the expansion is used. Alongside the segment the ratio is negative,
        // and the second test keeps the closed form.
        if (rh / z2 >= 0.001 || z2 < 1e-7) {
            const real r1 = dsqrt(z1 * z1 + rh * rh), r2 = dsqrt(z2 * z2 + rh * rh);
            const complex e1 = cexp(complex(0, -kKappa * r1)), e2 = cexp(complex(0, -kKappa * r2));
            const complex t1 = z1 * e1 / r1, t2 = z2 * e2 / r2;
            const complex K = -kJ / (kFourPi * rh);
            hs = K * hss * (cdk * (e2 - e1) - kJ * sdk * (t1 + t2));
            hc = K * (-sdk * (e1 + e2) - kJ * cdk * (t2 - t1));
        } else {
            // Close to the axis beyond the segment's end.
            const complex a = cexp(complex(0, dk)) / (z2 * z2);
            const complex b = cexp(complex(0, -dk)) / (z1 * z1);
            const real T = kTwoPi * (1 / z1 - 1 / z2);
            const complex S = rh * cexp(complex(0, -kKappa * za)) / real(25.13274122871832);
            hs = hss * S * (T + sdk * (a + b));
            hc = S * (cdk * (a - b) - kJ * T);
        }
        const complex h[3] = {hk, hs, hc};
        if (pass == 1) {
            for (int q = 0; q < 3; ++q) acc[q] = {fx * h[q], fy * h[q], fz * h[q]};
            continue;
        }
        // The image direction has just its vertical component flipped, so subtracting its field
        // gives a horizontal current a reversed image and a vertical current an unreversed one.
        if (env.ground_type == 1) {
            for (int q = 0; q < 3; ++q) {
                acc[q].x -= fx * h[q];
                acc[q].y -= fy * h[q];
                acc[q].z -= fz * h[q];
            }
            continue;
        }
        complex Z = env.ground_zrati;
        if (env.radial_count != 0) {
            const real zt = src.z;  // the source above the ground, not its image
            // Point where the ray reflects from the ground, weighted by the two heights: a source
            // at x = 0 with height 1 and a point at x = 4 with height 3 meet at xp = 1. Including
            // screen_t2 in rp keeps the logarithm away from zero distance near the centre.
            const real xp = (x * zt + src.x * z) / (zt + z), yp = (y * zt + src.y * z) / (zt + z);
            const real rp = dsqrt(xp * xp + yp * yp + env.screen_t2 * env.screen_t2);
            if (rp <= env.screen_length_wl) {
                const complex zs_screen = env.screen_t1 * rp * dlog(rp / env.screen_t2);
                Z = zs_screen * Z / (kEta * Z + zs_screen);
            }
        }
        const Fresnel fr = fresnel(x - xs, y - ys, (z + src.z) / dsqrt(zp * zp + rh * rh), Z);
        const complex rhc = -(Z * fr.cth - fr.root) / (Z * fr.cth + fr.root);
        const complex rvc = (fr.cth - Z * fr.root) / (fr.cth + Z * fr.root);
        // The part of H along the incidence-plane normal takes rvc and the rest takes rhc. Both
        // coefficients have the opposite sign to those in the patch routines because the result is
        // subtracted here and added there.
        const complex q = (fx * fr.px + fy * fr.py) * (rvc - rhc);
        const V3 Q = {q * fr.px + fx * rhc, q * fr.py + fy * rhc, fz * rhc};
        for (int k = 0; k < 3; ++k) {
            acc[k].x -= Q.x * h[k];
            acc[k].y -= Q.y * h[k];
            acc[k].z -= Q.z * h[k];
        }
    }
    out.ex_const = acc[0].x;
    out.ey_const = acc[0].y;
    out.ez_const = acc[0].z;
    out.ex_sin = acc[1].x;
    out.ey_sin = acc[1].y;
    out.ez_sin = acc[1].z;
    out.ex_cos = acc[2].x;
    out.ey_cos = acc[2].y;
    out.ez_cos = acc[2].z;
    return out;
}

// Handles one pass per call, direct or image, and overwrites the first two triples, so the caller
// has to combine the passes itself.
void patch_e_field_at(const SourceSegment& src, const SourcePatch& patch, const FieldEnvironment& env, real x,
                      real y, real z, SegmentField& field) {
    const bool image = patch.image_pass == 2;
    const real zs = image ? -src.z : src.z;
    const real t1[3] = {patch.tan1_x, patch.tan1_y, image ? -patch.tan1_z : patch.tan1_z};
    const real t2[3] = {patch.tan2_x, patch.tan2_y, image ? -patch.tan2_z : patch.tan2_z};
    const real D[3] = {x - src.x, y - src.y, z - zs};
    const real r2 = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    V3 e1{}, e2{};
    // At the source point itself the field is singular; both triples are then set to zero.
    if (r2 > 1e-20) {
        const real r = dsqrt(r2);
        const real u = -kTwoPi * r;
        const complex e0 = complex(dsin(u), -dcos(u)) * real(4.771341188) * src.length;
        // q1 weights the part along the current and q2 the part along the offset D. Close in,
        // where u tends to 0, the factors tend to -1 and 3, the static dipole pattern.
        const complex q1 = complex(u * u - 1, u) * e0 / (r2 * r);
        const complex q2 = complex(3 - u * u, -3 * u) * e0 / (r2 * r2 * r);
        const real d1 = t1[0] * D[0] + t1[1] * D[1] + t1[2] * D[2];
        const real d2 = t2[0] * D[0] + t2[1] * D[1] + t2[2] * D[2];
        e1 = {q1 * t1[0] + q2 * d1 * D[0], q1 * t1[1] + q2 * d1 * D[1], q1 * t1[2] + q2 * d1 * D[2]};
        e2 = {q1 * t2[0] + q2 * d2 * D[0], q1 * t2[1] + q2 * d2 * D[1], q1 * t2[2] + q2 * d2 * D[2]};
        if (image && env.ground_type == 1) {
            e1 = {-e1.x, -e1.y, -e1.z};
            e2 = {-e2.x, -e2.y, -e2.z};
        } else if (image) {
            const complex Z = env.ground_zrati;
            const Fresnel fr = fresnel(D[0], D[1], D[2] / r, Z);
            const complex rhc = (Z * fr.cth - fr.root) / (Z * fr.cth + fr.root);
            const complex rvc = -(fr.cth - Z * fr.root) / (fr.cth + Z * fr.root);
            for (V3* e : {&e1, &e2}) {
                // For E the roles are swapped compared with H: the part along the incidence-plane
                // normal takes rhc and the rest takes rvc.
                const complex p = (e->x * fr.px + e->y * fr.py) * (rhc - rvc);
                e->x = e->x * rvc + p * fr.px;
                e->y = e->y * rvc + p * fr.py;
                e->z = e->z * rvc;
            }
        }
    }
    field.ex_const = e1.x;
    field.ey_const = e1.y;
    field.ez_const = e1.z;
    field.ex_sin = e2.x;
    field.ey_sin = e2.y;
    field.ez_sin = e2.z;
}

void patch_h_field_at(const SourceSegment& src, const SourcePatch& patch, const FieldEnvironment& env, real x,
                      real y, real z, SegmentField& field) {
    V3 h1{}, h2{};
    for (int pass = 1; pass <= env.ground_kind; ++pass) {
        const real f = pass == 1 ? real(1) : real(-1);
        const real D[3] = {x - src.x, y - src.y, z - f * src.z};
        const real r2 = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
        // Skips just the coincident pass, so the other one still contributes.
        if (r2 < 1e-20) continue;
        const real r = dsqrt(r2);
        const real kr = kTwoPi * r;
        const real ckr = dcos(kr), skr = dsin(kr);
        // Radial derivative of e^(-j kr) / (4 pi r) divided by r and scaled by the patch area, so
        // multiplying by D gives the gradient whose cross product with each tangent is H.
        const complex gamma =
            -(complex(ckr, -skr) + kr * complex(skr, ckr)) / (real(12.56637062) * r2 * r) * src.length;
        const V3 gd = {gamma * D[0], gamma * D[1], gamma * D[2]};
        // The third triple is overwritten in each pass, so whatever the caller kept there is lost.
        field.ex_cos = gd.x;
        field.ey_cos = gd.y;
        field.ez_cos = gd.z;
        const real t1[3] = {patch.tan1_x, patch.tan1_y, patch.tan1_z * f};
        const real t2[3] = {patch.tan2_x, patch.tan2_y, patch.tan2_z * f};
        auto cross = [&](const real* t) {
            return V3{gd.y * t[2] - gd.z * t[1], gd.z * t[0] - gd.x * t[2], gd.x * t[1] - gd.y * t[0]};
        };
        V3 F1 = cross(t1), F2 = cross(t2);
        // The tangents were mirrored through f, so a perfect ground needs just this sign change
        // before the image is added.
        if (pass == 2 && env.ground_type == 1) {
            F1 = {-F1.x, -F1.y, -F1.z};
            F2 = {-F2.x, -F2.y, -F2.z};
        } else if (pass == 2) {
            const complex Z = env.ground_zrati;
            const Fresnel fr = fresnel(D[0], D[1], D[2] / r, Z);
            const complex rhc = (Z * fr.cth - fr.root) / (Z * fr.cth + fr.root);
            const complex rvc = -(fr.cth - Z * fr.root) / (fr.cth + Z * fr.root);
            for (V3* F : {&F1, &F2}) {
                const complex e = (F->x * fr.px + F->y * fr.py) * (rvc - rhc);
                F->x = F->x * rhc + e * fr.px;
                F->y = F->y * rhc + e * fr.py;
                F->z = F->z * rhc;
            }
        }
        h1 = {h1.x + F1.x, h1.y + F1.y, h1.z + F1.z};
        h2 = {h2.x + F2.x, h2.y + F2.y, h2.z + F2.z};
    }
    field.ex_const = h1.x;
    field.ey_const = h1.y;
    field.ez_const = h1.z;
    field.ex_sin = h2.x;
    field.ey_sin = h2.y;
    field.ez_sin = h2.z;
}

}  // namespace qir2c::QIR2C_BUILD
