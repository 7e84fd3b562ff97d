// Surface-patch fields: see patch_fields.hpp.
#include "qir42/kernels/patch_fields.hpp"

#include <cmath>

#include "qir42/common/sp.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/kernels/reflection.hpp"
#include "qir42/numerics/special_functions.hpp"

namespace qir42 {
namespace {

const complex kJ(0.0, 1.0);

struct Source {
    double c[3], t1[3], t2[3];
};

// Pass 2 mirrors the patch in the plane z = 0: the centre and both tangents change the sign of z.
// This is geometry only; the callers apply the sign and strength of the image current.
Source source_for_pass(int pass) {
    const double m = pass == 2 ? -1.0 : 1.0;
    return {{datap.xs, datap.ys, m * datap.zs},
            {datap.t1x, datap.t1y, m * datap.t1z},
            {datap.t2x, datap.t2y, m * datap.t2z}};
}

}  // namespace

// Overwrites datap.e for the one pass selected by datap.pass. For pass 2 the reflection and its
// sign are already in the result, so it can be added to the direct field as it stands.
void unere(double xi, double yi, double zi) {
    const bool above = datap.zs >= 0.0;
    const complex k = above ? gnd.k_upper : gnd.k_ground;
    const complex eta = above ? gnd.eta_upper : gnd.eta_ground;
    const Source s = source_for_pass(datap.pass);
    const double d[3] = {xi - s.c[0], yi - s.c[1], zi - s.c[2]};
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // The limit applies to the squared distance, so it is about 1e-10 in length. It keeps the
    // divisions by powers of r away from zero.
    if (r2 < sp(1e-20f)) {
        for (complex& v : datap.e) v = 0.0;
        return;
    }
    const double r = std::sqrt(r2);
    const complex jkr = kJ * k * r;
    const complex kr2 = (k * r) * (k * r);
    const complex c = eta * datap.area * zzexp(-jkr) / (sp(12.566371f) * kJ * k * r2 * r);
    // t1 weights the tangent itself, t2 its part along d. For a tangent parallel to d they add up
    // to 2 + 2jkr: the kr2 terms cancel, so no 1/r field remains along the ray.
    const complex t1 = kr2 - jkr - 1.0, t2 = 3.0 + 3.0 * jkr - kr2;
    const double* tangents[2] = {s.t1, s.t2};
    for (int t = 0; t < 2; ++t) {
        const double* tv = tangents[t];
        const double dt = (d[0] * tv[0] + d[1] * tv[1] + d[2] * tv[2]) / r2;
        for (int a = 0; a < 3; ++a) datap.e[3 * t + a] = c * (t1 * tv[a] + t2 * dt * d[a]);
    }
    if (datap.pass != 2) return;
    // Over a perfect conductor the mirrored current is reversed: a horizontal one turns round,
    // while a vertical one, already flipped by the mirror, regains its direction.
    if (gnd.ground_type == 1) {
        for (complex& v : datap.e) v = -v;
        return;
    }
    const complex zrat = datap.zs >= 0.0 ? gnd.k_upper / gnd.k_ground : gnd.k_ground / gnd.k_upper;
    const Reflection rf = reflection_coefficients(xi, yi, zi, datap.xs, datap.ys, datap.zs, zrat, eta, false);
    for (int t = 0; t < 2; ++t) {
        complex* e = datap.e + 3 * t;
        // eu is the part along the horizontal normal to the plane of incidence. After the final
        // minus it is scaled by rh and the rest by -rv; rv = 1, rh = -1 reproduces the
        // perfect-ground branch.
        const complex eu = rf.ux * e[0] + rf.uy * e[1];
        const complex ex = rf.rv * e[0] - (rf.rv + rf.rh) * eu * rf.ux;
        const complex ey = rf.rv * e[1] - (rf.rv + rf.rh) * eu * rf.uy;
        const complex ez = rf.rv * e[2];
        e[0] = -ex;
        e[1] = -ey;
        e[2] = -ez;
    }
}

void hintg(double xi, double yi, double zi) {
    const bool above = datap.zs >= 0.0;
    const complex k = above ? gnd.k_upper : gnd.k_ground;
    const complex eta = above ? gnd.eta_upper : gnd.eta_ground;
    complex sum[6] = {};
    // Unlike unere, this routine runs the passes itself and ignores datap.pass.
    const int passes = gnd.ground_flag == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        const Source s = source_for_pass(pass);
        const double d[3] = {xi - s.c[0], yi - s.c[1], zi - s.c[2]};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (r2 < sp(1e-20f)) continue;
        const double r = std::sqrt(r2);
        const complex f = datap.area * (1.0 + kJ * k * r) * zzexp(-kJ * k * r) / (12.56637062 * r2 * r);
        const double* tangents[2] = {s.t1, s.t2};
        for (int t = 0; t < 2; ++t) {
            const double* tv = tangents[t];
            // Cross product of tangent and d: a tangent (1, 0, 0) with d = (0, 0, 2) gives (0,
            // -2f, 0).
            complex h[3] = {f * (tv[1] * d[2] - tv[2] * d[1]), f * (tv[2] * d[0] - tv[0] * d[2]),
                            f * (tv[0] * d[1] - tv[1] * d[0])};
            if (pass == 2) {
                if (gnd.ground_type == 1) {
                    for (complex& v : h) v = -v;
                } else {
                    const complex zrat =
                        datap.zs >= 0.0 ? gnd.k_upper / gnd.k_ground : gnd.k_ground / gnd.k_upper;
                    const Reflection rf =
                        reflection_coefficients(xi, yi, zi, datap.xs, datap.ys, datap.zs, zrat, eta, false);
                    const complex hu = rf.ux * h[0] + rf.uy * h[1];
                    // The coefficients swap roles against unere: the magnetic part along u belongs
                    // to the electric field in the plane of incidence, so it takes -rv and the
                    // rest takes rh.
                    h[0] = rf.rh * h[0] - (rf.rv + rf.rh) * hu * rf.ux;
                    h[1] = rf.rh * h[1] - (rf.rv + rf.rh) * hu * rf.uy;
                    h[2] = rf.rh * h[2];
                }
            }
            for (int a = 0; a < 3; ++a) sum[3 * t + a] += h[a];
        }
    }
    for (int i = 0; i < 6; ++i) datap.e[i] = sum[i];
}

void pcint(double xi, double yi, double zi, double cabi, double sabi, double salpi, complex e[9]) {
    const double area = datap.area;
    const double xs = datap.xs, ys = datap.ys, zs = datap.zs;
    const double s = std::sqrt(area) / 2.0;
    const double delta = 0.4 * s;
    const double t1[3] = {datap.t1x, datap.t1y, datap.t1z}, t2[3] = {datap.t2x, datap.t2y, datap.t2z};
    // The junction lies at this corner, half a side back from the centre along both tangents, so
    // the patch in datap fills the quadrant with positive u1 and u2.
    const double corner[3] = {xs - s * (t1[0] + t2[0]), ys - s * (t1[1] + t2[1]), zs - s * (t1[2] + t2[2])};
    for (int i = 0; i < 9; ++i) e[i] = 0.0;
    // unere takes its source position and cell area from datap, so both are replaced during the
    // sum and restored at the end. e must not point at datap.e, which unere overwrites at every
    // sample.
    datap.area = delta * delta;
    for (int a = 0; a < 10; ++a) {
        // Midpoints of ten cells of width 0.4 s span -2s to 2s. The nearest ones lie at 0.2 s from
        // the corner, so rr below is never zero.
        const double u1 = (-1.8 + 0.4 * a) * s;
        for (int b = 0; b < 10; ++b) {
            const double u2 = (-1.8 + 0.4 * b) * s;
            datap.xs = corner[0] + u1 * t1[0] + u2 * t2[0];
            datap.ys = corner[1] + u1 * t1[1] + u2 * t2[1];
            datap.zs = corner[2] + u1 * t1[2] + u2 * t2[2];
            unere(xi, yi, zi);
            const complex p1 = datap.e[0] * cabi + datap.e[1] * sabi + datap.e[2] * salpi;
            const complex p2 = datap.e[3] * cabi + datap.e[4] * sabi + datap.e[5] * salpi;
            // Each weight is 1 at the centre of its own patch, 0 at the other three centres, and
            // the four sum to 1. At u1 = u2 = s they are 1, 0, 0, 0.
            const double f[4] = {(s + u1) * (s + u2) / area, (s - u1) * (s + u2) / area,
                                 (s - u1) * (s - u2) / area, (s + u1) * (s - u2) / area};
            for (int i = 0; i < 4; ++i) {
                e[i] += f[i] * p1;
                e[4 + i] += f[i] * p2;
            }
            const double rr = u1 * u1 + u2 * u2;
            // Unit current spreading radially from the corner, less its bilinear interpolation.
            // The difference vanishes at the four patch centres: at u1 = u2 = s both terms are 1 /
            // (4 pi s).
            const double j1 =
                u1 / (6.2831853071796 * rr) - (f[0] - f[1] - f[2] + f[3]) / (12.5663706143592 * s);
            const double j2 =
                u2 / (6.2831853071796 * rr) - (f[0] + f[1] - f[2] - f[3]) / (12.5663706143592 * s);
            e[8] += j1 * p1 + j2 * p2;
        }
    }
    datap.area = area;
    datap.xs = xs;
    datap.ys = ys;
    datap.zs = zs;
}

}  // namespace qir42
