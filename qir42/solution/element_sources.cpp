// Current-element and EX type 5 sources: see element_sources.hpp.
#include "qir42/solution/element_sources.hpp"

#include <cmath>

#include "qir42/common/edit_format.hpp"
#include "qir42/common/sp.hpp"
#include "qir42/common/stop.hpp"
#include "qir42/data/common_blocks.hpp"
#include "qir42/data/data_modules.hpp"
#include "qir42/data/segment_field_blocks.hpp"
#include "qir42/data/work_modules.hpp"
#include "qir42/ground/current_element_source.hpp"
#include "qir42/ground/segment_efield.hpp"
#include "qir42/kernels/segment_hfield.hpp"
#include "qir42/solution/basis_functions.hpp"

namespace qir42 {
namespace {

// Adds the terms of two kinds of drive to a right-hand side that neither routine clears, so
// contributions of several sources add up. sorhtz works out the near field of a short current
// element at the segments and patches, handing over to sorhtz_sommerfeld for two ground types.
// sorvqd builds the driven segment's basis function with tbf, scales it by sorvqd_amplitude and
// takes its segments one by one as sources, each passed to the field kernels through the shared
// block dataj. That loop reads segj_mod throughout, so nothing called inside it may refill the
// basis function.
const complex kJ(0.0, 1.0);

// A count alone does not prove that zarray can be indexed, so the allocation is tested with it.
bool has_loads() {
    return (zload_sheath.nload > 0 || zload_sheath.nlodf > 0) && zload_sheath.zarray.allocated();
}
bool has_sheaths() {
    return (zload_sheath.nins != 0 || zload_sheath.ninsf != 0) && zload_sheath.brins.allocated();
}

// Makes segment j the source for the efld and hsfld calls that follow, so it must run again
// whenever the source segment changes. An unloaded structure gets a zero load, which keeps a value
// from an earlier use from lingering in dataj.
void load_source_segment(int j) {
    const auto& md = model_data;
    dataj.kj = crnt_mod.xks(j);
    dataj.s = md.si(j);
    dataj.b = md.bi(j);
    dataj.xj = md.x(j), dataj.yj = md.y(j), dataj.zj = md.z(j);
    dataj.cabj = md.cab(j), dataj.sabj = md.sab(j), dataj.salpj = md.salp(j);
    dataj.zload = has_loads() ? zload_sheath.zarray(j) : complex(0.0);
    // An ipqend of 1 marks the first end, 2 the second and 3 both; a marked end gets 160000 in
    // place of its connection code. With q = 2, end1 keeps icon1(j) and end2 becomes 160000.
    const int q = juncq_mod.ipqend(j);
    dataj.end1 = (q == 1 || q == 3) ? 160000 : md.icon1(j);
    dataj.end2 = (q == 2 || q == 3) ? 160000 : md.icon2(j);
}

}  // namespace

void sorhtz(double x0, double y0, double z0, double alpha, double beta, double ds, array1<complex>& rhs) {
    const auto& md = model_data;
    if (gnd.ground_flag == 2 && (gnd.ground_type == 2 || gnd.ground_type == 3)) {
        // Over a Sommerfeld ground the element's field, ground included, comes from the
        // segment field's ground integrand.
        sorhtz_sommerfeld(x0, y0, z0, alpha, beta, ds, rhs);
        return;
    }
    const complex k = gnd.k_upper;
    const complex dsf = gnd.eta_upper * ds / constn.twopi, dsh = ds / (2.0 * constn.twopi);
    const double u[3] = {std::cos(alpha) * std::cos(beta), std::cos(alpha) * std::sin(beta), std::sin(alpha)};
    for (int idx = 1; idx <= md.n + md.m; ++idx) {
        const bool segment = idx <= md.n;
        const int j = idx - md.n;  // patch number
        // Patches are stored downwards from the top of the geometry arrays, while their equations
        // follow those of the segments. With ld = 100 and n = 10, idx = 12 is patch 2: its
        // geometry is at 99 and its rows are 13 and 14.
        const int g = segment ? idx : md.ld + 1 - j;
        double p[3] = {md.x(g) - x0, md.y(g) - y0, md.z(g) - z0};
        const double rs = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        // A point on the element itself gets no contribution, since the field divides by powers of
        // r.
        if (rs < sp(1e-30f)) continue;
        const double r = std::sqrt(rs);
        for (double& v : p) v /= r;
        const double cth = u[0] * p[0] + u[1] * p[1] + u[2] * p[2];
        // Rounding can push cth slightly past 1 in size; the clamp keeps the square root real.
        const double sth = std::sqrt(std::max(0.0, 1.0 - cth * cth));
        double qv[3] = {p[0] - cth * u[0], p[1] - cth * u[1], p[2] - cth * u[2]};
        const double qn = std::sqrt(qv[0] * qv[0] + qv[1] * qv[1] + qv[2] * qv[2]);
        if (qn > 1e-30) {
            for (double& v : qv) v /= qn;
        } else {
            // On the element's axis the transverse direction is undefined. Any unit vector will
            // do, because sth and with it the transverse field vanish there.
            qv[0] = 1.0, qv[1] = 0.0, qv[2] = 0.0;
        }
        const complex t1 = std::exp(-kJ * k * r);
        if (segment) {
            const complex t2 = (1.0 - kJ / (k * r)) / rs;
            const complex er = dsf * t1 * t2 * cth;
            const complex et = 0.5 * dsf * t1 * (kJ * k / r + t2) * sth;
            // Turns the radial and polar components into parts along the element axis and across
            // it. Broadside, with cth = 0 and sth = 1, the axial part is -et and the transverse
            // part is er, which is then zero.
            const complex ea = er * cth - et * sth, erho = er * sth + et * cth;
            const double w[3] = {md.cab(g), md.sab(g), md.salp(g)};
            complex e = 0.0;
            for (int a = 0; a < 3; ++a) e += w[a] * (ea * u[a] + erho * qv[a]);
            rhs(g) -= e;
        } else {
            const complex t2 = dsh * t1 * (1.0 / r + kJ * k) / r * sth * md.salp(g);
            // The magnetic field circles the element, so its direction is the cross product of the
            // axis and the transverse unit vector.
            const double pv[3] = {u[1] * qv[2] - u[2] * qv[1], u[2] * qv[0] - u[0] * qv[2],
                                  u[0] * qv[1] - u[1] * qv[0]};
            rhs(md.n + 2 * j - 1) += t2 * (pv[0] * md.t2x(g) + pv[1] * md.t2y(g) + pv[2] * md.t2z(g));
            rhs(md.n + 2 * j) += t2 * (pv[0] * md.t1x(g) + pv[1] * md.t1y(g) + pv[2] * md.t1z(g));
        }
    }
}

// Divides by the slope of the basis function at the segment's first end, taken without its factor
// k: the derivative of the sine and cosine terms at -s. Since s is half the length, the logarithm
// is of full length over radius; 0.2 m and 1 mm give ln 200 - 1, about 4.30. The basis function of
// iseg must already be in segj_mod.
complex sorvqd_amplitude(int iseg, complex volt) {
    const auto& md = model_data;
    const auto& sj = segj_mod;
    const double s = 0.5 * md.si(iseg), b = md.bi(iseg);
    const complex k = crnt_mod.xks(iseg);
    const int own = sj.jsno;
    return complex(0.0, -0.01666666667) * volt /
           ((std::log(2.0 * s / b) - 1.0) * (sj.bx(own) * std::cos(k * s) + sj.cx(own) * std::sin(k * s)));
}

void sorvqd(int iseg, complex volt, array1<complex>& rhs) {
    auto& md = model_data;
    const int keep = md.icon1(iseg);
    // A zero connection code makes tbf treat the first end as free. The true code must be back
    // before the loop below, where load_source_segment copies it into dataj.
    md.icon1(iseg) = 0;
    tbf(iseg, 0);
    md.icon1(iseg) = keep;
    const complex curd = sorvqd_amplitude(iseg, volt);
    const auto& sj = segj_mod;
    for (int jx = 1; jx <= sj.jsno; ++jx) {
        const int j = sj.jco(jx);
        const complex ax = sj.ax(jx), bx = sj.bx(jx), cx = sj.cx(jx);
        load_source_segment(j);
        for (int i = 1; i <= md.n; ++i) {
            // efld leaves three field vectors in dataj, for the constant, sine and cosine parts of
            // the source current, which ax, bx and cx weight in that order.
            efld(md.x(i), md.y(i), md.z(i));
            const double u[3] = {md.cab(i), md.sab(i), md.salp(i)};
            const complex ek = u[0] * dataj.exk + u[1] * dataj.eyk + u[2] * dataj.ezk;
            const complex es = u[0] * dataj.exs + u[1] * dataj.eys + u[2] * dataj.ezs;
            const complex ec = u[0] * dataj.exc + u[1] * dataj.eyc + u[2] * dataj.ezc;
            rhs(i) -= curd * (ax * ek + bx * es + cx * ec);
        }
        for (int p = 1; p <= md.m; ++p) {
            const int g = md.ld + 1 - p;
            // hsfld returns its magnetic field in the same dataj members that efld used for the
            // electric field, so the segment loop must be finished with them first.
            hsfld(md.x(g), md.y(g), md.z(g));
            const double t1[3] = {md.t1x(g), md.t1y(g), md.t1z(g)}, t2[3] = {md.t2x(g), md.t2y(g), md.t2z(g)};
            auto along = [&](const double t[3]) {
                return ax * (t[0] * dataj.exk + t[1] * dataj.eyk + t[2] * dataj.ezk) +
                       bx * (t[0] * dataj.exs + t[1] * dataj.eys + t[2] * dataj.ezs) +
                       cx * (t[0] * dataj.exc + t[1] * dataj.eyc + t[2] * dataj.ezc);
            };
            const double a = md.bi(g);
            rhs(md.n + 2 * p - 1) += a * curd * along(t2);
            rhs(md.n + 2 * p) += a * curd * along(t1);
        }
        if (zload_sheath.nload > 0 || zload_sheath.nlodf > 0)
            rhs(j) += zload_sheath.zarray(j) * curd * ax * gnd.k_upper;
        if (has_sheaths() && zload_sheath.brins(j) > 0.0) {
            // The fill gives the cosine part's self term -xks^2 Q / k (equations scaled by
            // 1/k, unknowns by k); the known current curd * cx therefore adds
            // + xks^2 Q curd cx to its own equation's right-hand side.
            const bool upper = md.z(j) >= 0.0;
            // The sheath is compared with the medium around the segment's centre, a centre at z =
            // 0 counting as the upper one.
            const complex km = upper ? gnd.k_upper : gnd.k_ground;
            const complex etam = upper ? gnd.eta_upper : gnd.eta_ground;
            const complex epsm = upper ? gnd.eps_upper : gnd.eps_ground;
            const complex epss = zload_sheath.ceins(j);
            // q vanishes when the sheath has the permittivity of the medium or no thickness; a
            // sheath of twice the wire radius gives a logarithm of 0.693.
            const complex q = kJ * (epss - epsm) * etam * std::log(zload_sheath.brins(j) / md.bi(j)) /
                              (km * constn.twopi * epss);
            const complex xk = crnt_mod.xks(j);
            rhs(j) += xk * xk * q * curd * cx;
        }
    }
}

}  // namespace qir42
