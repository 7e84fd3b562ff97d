// Fill kernels with surface patches: wire sources observed on patches (cmws), patch
// sources observed on wires (cmsw, with the junction terms of wires joined to a
// patch) and patch sources observed on patches (cmss). Mode 1 only: elements added
// (cmss: stored) at source row and block column.
#include <cmath>

#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/kernels/patch_fields.hpp"
#include "qir42/kernels/segment_hfield.hpp"
#include "qir42/numerics/special_functions.hpp"
#include "qir42/solution/basis_functions.hpp"
#include "qir42/solution/matrix_fill.hpp"

namespace qir42 {
namespace {

void load_patch(int p) {
    const auto& md = model_data;
    const int j = md.ld + 1 - p;
    datap.area = md.bi(j);
    datap.xs = md.x(j);
    datap.ys = md.y(j);
    datap.zs = md.z(j);
    datap.t1x = md.t1x(j);
    datap.t1y = md.t1y(j);
    datap.t1z = md.t1z(j);
    datap.t2x = md.t2x(j);
    datap.t2y = md.t2y(j);
    datap.t2z = md.t2z(j);
}

}  // namespace

void cmws(int j, int i1, int i2, const fill_target& out) {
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
    const complex k = gnd.k_upper;
    for (int i = i1; i <= i2; ++i) {
        const int p = (i + 1) / 2;
        const int ip = md.ld + 1 - p;
        if (i % 2 == 1 || i == i1) hsfld(md.x(ip), md.y(ip), md.z(ip));
        const bool odd = i % 2 == 1;
        const double t[3] = {odd ? md.t2x(ip) : md.t1x(ip), odd ? md.t2y(ip) : md.t1y(ip),
                             odd ? md.t2z(ip) : md.t1z(ip)};
        const double a = md.salp(ip);
        const complex tk = -(dataj.exk * t[0] + dataj.eyk * t[1] + dataj.ezk * t[2]) * a / k;
        const complex ts = -(dataj.exs * t[0] + dataj.eys * t[1] + dataj.ezs * t[2]) * a / k;
        const complex tc = -(dataj.exc * t[0] + dataj.eyc * t[1] + dataj.ezc * t[2]) * a / k;
        for (int l = 1; l <= segj_mod.jsno; ++l)
            out.add(segj_mod.jco(l), i - i1 + 1,
                    tk * segj_mod.ax(l) + ts * segj_mod.bx(l) + tc * segj_mod.cx(l));
    }
}

namespace {

// The wire unknown of segment i for the junction term of a wire joined to a patch.
int wire_unknown(int i, int so) {
    const auto& md = model_data;
    if (i <= md.n1) return (md.n - md.n1) + 2 * (md.m - md.m1) + md.iconx(i);
    int u = i - so;
    if (i <= md.np) u += ((u - 1) / md.np) * 2 * md.mp;
    return u;
}

// The patch an end of segment i joins (0 if none) and the sign of that end; the
// second end wins when both join one.
int joined_patch(int i, double& sign, bool first_found) {
    const auto& md = model_data;
    int q = 0;
    if (md.icon1(i) > 80000) {
        q = md.icon1(i) - 80000;
        sign = -1.0;
        if (first_found) return q;
    }
    if (md.icon2(i) > 80000) {
        q = md.icon2(i) - 80000;
        sign = 1.0;
    }
    return q;
}

// Junction term of segment i joined to the patch in datap: pcint's junction value
// over the last basis function on i (segj_mod as its caller left it).
complex junction_term(int i, double sign, complex kp, complex stored[9]) {
    const auto& md = model_data;
    pcint(md.x(i), md.y(i), md.z(i), md.cab(i), md.sab(i), md.salp(i), stored);
    const complex z = kp * md.si(i) / 2.0 * sign;
    const complex s = std::sin(z), c = ccosm1(z);
    const complex w = sign * stored[8] / gnd.k_upper;
    const int last = segj_mod.jsno;
    return w * (segj_mod.ax(last) + s * segj_mod.bx(last) + c * segj_mod.cx(last));
}

}  // namespace

void cmsw(int j1, int j2, int i1, int i2, complex* cq, complex* b2, int so, int r1, int mode) {
    const auto& md = model_data;
    if (mode < 0) {
        // Connection term only: j1 is a segment joined to an old patch.
        if (j1 < i1 || j1 > i2) return;
        double sign = 0.0;
        const int q = joined_patch(j1, sign, true);
        if (q == 0 || q > md.m1) return;
        load_patch(q);
        datap.pass = 1;
        const complex kp = md.z(j1) < 0.0 ? gnd.k_ground : gnd.k_upper;
        complex stored[9];
        const complex term = junction_term(j1, sign, kp, stored);
        b2[(j1 - i1) + static_cast<std::int64_t>(segj_mod.jco(segj_mod.jsno) - 1) * r1] += term;
        return;
    }
    // Element (row of the patch unknown, column of the segment) in the section's rows.
    auto at = [&](std::int64_t row, std::int64_t col) -> complex& {
        return mode == 0 ? cq[col + row * r1] : cq[row + col * r1];
    };
    for (int i = i1; i <= i2; ++i) {
        double sign = 0.0;
        const int q = joined_patch(i, sign, false);
        const double t[3] = {md.cab(i), md.sab(i), md.salp(i)};
        const std::int64_t col = i - i1;
        int counter = 0;
        complex stored[9];
        for (int jp = j1; jp <= j2; ++jp) {
            load_patch(jp);
            const int jx = md.ld + 1 - jp;
            const complex kp = md.z(jx) < 0.0 ? gnd.k_ground : gnd.k_upper;
            const std::int64_t row = 2 * static_cast<std::int64_t>(jp - j1);
            for (int g = 1; g <= gnd.ground_flag; ++g) {
                datap.pass = g;
                const bool connected = g == 1 && (jp == q || counter > 0);
                if (!connected) {
                    unere(md.x(i), md.y(i), md.z(i));
                    at(row, col) += datap.e[0] * t[0] + datap.e[1] * t[1] + datap.e[2] * t[2];
                    at(row + 1, col) += datap.e[3] * t[0] + datap.e[4] * t[1] + datap.e[5] * t[2];
                    continue;
                }
                if (counter == 0) {
                    trio(i);
                    const complex term = junction_term(i, sign, kp, stored);
                    const std::int64_t u = wire_unknown(i, so) - 1;
                    if (mode == 0)
                        b2[col + u * r1] += term;
                    else
                        b2[u + col * r1] += term;
                    counter = 1;
                }
                at(row, col) = stored[counter - 1];
                at(row + 1, col) = stored[4 + counter - 1];
                counter = counter == 4 ? 0 : counter + 1;
            }
        }
    }
}

void cmss(int j1, int j2, int i1, int i2, complex* cq, int r1, int mode) {
    const auto& md = model_data;
    for (int p = (i1 + 1) / 2; p <= (i2 + 1) / 2; ++p) {
        const int ip = md.ld + 1 - p;
        const double a = md.salp(ip);
        const double t1[3] = {a * md.t1x(ip), a * md.t1y(ip), a * md.t1z(ip)};
        const double t2[3] = {a * md.t2x(ip), a * md.t2y(ip), a * md.t2z(ip)};
        for (int jp = j1; jp <= j2; ++jp) {
            load_patch(jp);
            hintg(md.x(ip), md.y(ip), md.z(ip));
            const complex* h1 = datap.e;
            const complex* h2 = datap.e + 3;
            auto dot = [](const complex* h, const double* v) {
                return h[0] * v[0] + h[1] * v[1] + h[2] * v[2];
            };
            const std::int64_t row = 2 * static_cast<std::int64_t>(jp - j1);
            const double self = p == jp ? 0.5 : 0.0;
            const int ca = 2 * p - 1, cb = 2 * p;
            auto at = [&](std::int64_t r, std::int64_t c) -> complex& {
                return mode == 0 ? cq[c + r * r1] : cq[r + c * r1];
            };
            if (ca >= i1 && ca <= i2) {
                at(row, ca - i1) = -dot(h1, t2) - self;
                at(row + 1, ca - i1) = -dot(h2, t2);
            }
            if (cb >= i1 && cb <= i2) {
                at(row, cb - i1) = -dot(h1, t1);
                at(row + 1, cb - i1) = -dot(h2, t1) + self;
            }
        }
    }
}

}  // namespace qir42
